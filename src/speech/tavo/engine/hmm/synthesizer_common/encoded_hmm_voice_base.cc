/*
 * Explicitly instantiates the voice base for the four encoding traits. These instantiations back
 * the header's extern declarations, so other files link against these copies.
 */
#include "speech/tavo/engine/hmm/synthesizer_common/encoded_hmm_voice_base-inl.h"

namespace speech {
namespace tavo {
namespace hmm {

template class SpecializedHmmVoiceBase<StandardHmmVoiceTraits>;
template class SpecializedHmmVoiceBase<BinaryHmmVoiceTraits>;
template class SpecializedHmmVoiceBase<QuantizedHmmVoiceTraits<uint8_t>>;
template class SpecializedHmmVoiceBase<QuantizedHmmVoiceTraits<uint16_t>>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
