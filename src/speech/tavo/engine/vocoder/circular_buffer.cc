#include "speech/tavo/engine/vocoder/circular_buffer.h"

#include "speech/tavo/engine/vocoder/circular_buffer-inl.h"

namespace speech {
namespace tavo {
namespace vocoder {

template class CircularBuffer<SpeechFrame<float>, 256>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
