// The part of a request's synthesis state that both HMM synthesizers share:
// the voice and parameters the request runs with, its options, its utterance
// and utterance HMM, and what the voice's type means for the excitation.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_COMMON_HMM_SYNTHESIS_STATE_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_COMMON_HMM_SYNTHESIS_STATE_H_

#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/core/types.h"
#include "speech/tavo/engine/synthesizer/synthesis_state.h"

namespace speech {
namespace tavo {

class LinguisticUtterance;
class TreeMap;

namespace hmm {

class HmmVoice;
class UtteranceHmm;

class CommonHmmSynthesisState : public SynthesisState {
 public:
  // Reads the options from the voice and `params`; never fails (options of
  // the wrong kind make Initialize fail).
  CommonHmmSynthesisState(const HmmVoice& voice, const TreeMap& params,
                          const LinguisticUtterance* utterance);
  ~CommonHmmSynthesisState() override;

  // Makes the empty utterance HMM and derives the excitation flags from the
  // voice type; false, after an error line, for a voice type that cannot
  // serve the requested excitation, or options that did not read.
  bool Initialize();

  const HmmVoice& voice_;
  const TreeMap& params_;
  SynthParams synth_params_;
  const LinguisticUtterance* utterance_;
  UtteranceHmm* utterance_hmm_ = nullptr;
  bool f0_in_hertz_ = false;
  bool has_mixed_excitation_ = false;
  ExcitationType voice_excitation_ = kInvalidExcitation;
  bool f0_gtd_ = false;

 private:
  bool options_read_ = true;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_COMMON_HMM_SYNTHESIS_STATE_H_
