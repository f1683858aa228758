/*
 * Explicitly instantiates HmmSynthesizerImp from its -inl definitions for the standard, binary,
 * and uint8_t and uint16_t quantized voice traits, so these four are compiled here and other files
 * need only the declaration.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/hmm_synthesizer_imp-inl.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

template class HmmSynthesizerImp<SpecializedHmmVoice<StandardHmmVoiceTraits>>;
template class HmmSynthesizerImp<SpecializedHmmVoice<BinaryHmmVoiceTraits>>;
template class HmmSynthesizerImp<
    SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>>;
template class HmmSynthesizerImp<
    SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>>;

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
