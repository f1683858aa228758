// The HMM voice of the whole-utterance synthesizer ("hmm"), one class per
// encoding traits. Reading, writing and comparison come from the shared
// base; this class adds synthesis and re-encoding from a flexible voice.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_

#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory.h"
#include "speech/tavo/engine/hmm/synthesizer_common/encoded_hmm_voice_base.h"

namespace speech {
namespace tavo {
namespace hmm {

template <class Traits>
class SpecializedHmmVoice : public SpecializedHmmVoiceBase<Traits> {
 public:
  SpecializedHmmVoice() = default;

  // Whole-utterance synthesis is not built yet: logs an error and fails.
  bool SynthesizeWhole(const TreeMap& parameters,
                       const SpeakerTransformsProto* transforms,
                       SynthesisOutput* output) const override;
  // Fills this new, empty voice from the loaded flexible voice `source` in
  // this encoding: base data, pools and compiled trees. False when `source`
  // is not flexible, when a step fails, and always for a flexible target
  // (whose pools are then copies of the source's and whose trees are empty).
  bool CompressFrom(const HmmVoice& source) override;
};

extern template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
extern template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;

// The factory of this family, for the "hmm" and the hybrid synthesizers
// (instantiated in hmm_synthesizer.cc).
extern template class AbstractVoiceFactory<SpecializedHmmVoice>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
