// Builds the utterance HMM of one request for a streaming voice: the
// synthesis state, one model per unit item with the densities its
// label selects in the voice's trees, and the state durations in frames.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_

#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"

namespace speech {
namespace tavo {

class LinguisticUtterance;
class TreeMap;

namespace hmm {

class SpeakerTransformsProto;

namespace embedded {

// `Voice` is one of the four streaming voice classes.
template <class Voice>
class HmmSynthesizerImp {
 public:
  explicit HmmSynthesizerImp(const Voice* voice) : voice_(voice) {}

  // A new state (owned by the caller) whose utterance HMM holds one model
  // per unit item, or null after an error line. Every item needs
  // "hmm_label". With "total_length_secs" set, one duration factor is
  // fitted so that the utterance lasts that long. The last argument is not
  // consulted.
  EmbeddedHmmSynthesisState* SetupModels(
      const TreeMap& params, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance, bool unused) const;

  // Sets up the models, writes the item and segment times into the
  // utterance and expands the states into the per-frame densities, voicing,
  // streams and buffers of the streaming record. A new state with status 0,
  // or null after an error line.
  EmbeddedHmmSynthesisState* InitializeBuffered(
      const TreeMap& params, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance) const;

 private:
  const Voice* const voice_;
};

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_HMM_SYNTHESIZER_IMP_H_
