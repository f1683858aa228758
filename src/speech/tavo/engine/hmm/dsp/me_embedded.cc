#include "speech/tavo/engine/hmm/dsp/me_embedded-inl.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

template class MeEmbedded<CosineExcitationImpl>;
template class MeEmbedded<CosineExcitationImplBuf>;
template class MeEmbedded<PulsesExcitationImpl>;

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
