// The streaming HMM synthesizer, registered as "embedded_hmm".
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIZER_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIZER_H_

#include "speech/tavo/engine/hmm/synthesizer_common/synthesizer_common.h"

namespace speech {
namespace tavo {

class EmbeddedHmmSynthesizer : public hmm::SynthesizerCommon {
 public:
  // Logs "Embedded HMM synthesizer initialized.".
  EmbeddedHmmSynthesizer();
  ~EmbeddedHmmSynthesizer() override = default;

  // A voice of the streaming family, by the file's encoding.
  hmm::HmmVoice* MakeVoice(FileResource* file) const override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_EMBEDDED_HMM_SYNTHESIZER_H_
