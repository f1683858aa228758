/*
 * HmmSynthesizer makes its voices through AbstractVoiceFactory, instantiated here for
 * SpecializedHmmVoice.
 */
#include "speech/tavo/engine/hmm/synthesizer/hmm_synthesizer.h"

#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory-inl.h"

namespace speech {
namespace tavo {
namespace hmm {
// This explicit instantiation is needed because the body of Make comes only from the included -inl
// header.
template class AbstractVoiceFactory<SpecializedHmmVoice>;
}  // namespace hmm

hmm::HmmVoice* HmmSynthesizer::MakeVoice(FileResource* file) const {
  return hmm::AbstractVoiceFactory<hmm::SpecializedHmmVoice>::Make(file);
}

}  // namespace tavo
}  // namespace speech
