/*
 * Registers the streaming voice family. It instantiates the voice factory for SpecializedHmmVoice,
 * and the synthesizer's MakeVoice passes each file to that factory, which picks the voice class
 * matching the file's encoding.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesizer.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory-inl.h"

namespace speech {
namespace tavo {
namespace hmm {
template class AbstractVoiceFactory<embedded::SpecializedHmmVoice>;
}  // namespace hmm

EmbeddedHmmSynthesizer::EmbeddedHmmSynthesizer() {
  TAVO_INFO("Embedded HMM synthesizer initialized.");
}

hmm::HmmVoice* EmbeddedHmmSynthesizer::MakeVoice(FileResource* file) const {
  return hmm::AbstractVoiceFactory<hmm::embedded::SpecializedHmmVoice>::Make(
      file);
}

}  // namespace tavo
}  // namespace speech
