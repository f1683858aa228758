// The whole-utterance HMM synthesizer, registered as "hmm".
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_

#include "speech/tavo/engine/hmm/synthesizer_common/synthesizer_common.h"

namespace speech {
namespace tavo {

class HmmSynthesizer : public hmm::SynthesizerCommon {
 public:
  HmmSynthesizer() = default;
  ~HmmSynthesizer() override = default;

  // A voice of the whole-utterance family, by the file's encoding.
  hmm::HmmVoice* MakeVoice(FileResource* file) const override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_HMM_SYNTHESIZER_H_
