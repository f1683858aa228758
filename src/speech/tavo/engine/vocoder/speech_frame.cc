/*
 * Instantiates the float SpeechFrame and its helper templates from the -inl.h bodies, giving the
 * definitions that the header's extern template declarations refer to.
 */
#include "speech/tavo/engine/vocoder/speech_frame.h"

#include "speech/tavo/engine/vocoder/speech_frame-inl.h"

namespace speech {
namespace tavo {
namespace vocoder {

template struct SpeechFrame<float>;
template bool InRange<float>(const IndexRange&, const SpeechFrame<float>&);
template bool InRange<float>(int, const SpeechFrame<float>&);
template bool SplitHeadFromVector<float>(int, std::vector<float>*,
                                         std::vector<float>*);

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
