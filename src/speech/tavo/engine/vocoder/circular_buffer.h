// The frame ring of the Mirelo vocoder: owned frame pointers addressed by
// absolute, ever-growing frame numbers; number i lives in slot i % N.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_CIRCULAR_BUFFER_H_
#define SPEECH_TAVO_ENGINE_VOCODER_CIRCULAR_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "speech/tavo/engine/vocoder/speech_frame.h"

namespace speech {
namespace tavo {
namespace vocoder {

template <typename Item, int N>
class CircularBuffer {
 public:
  CircularBuffer() : slots_(N, nullptr) {}
  ~CircularBuffer();

  CircularBuffer(const CircularBuffer&) = delete;
  CircularBuffer& operator=(const CircularBuffer&) = delete;

  // The item numbered index, or null (with an Error) when it is not held.
  Item* Get(int index) const;
  // Replaces (deleting) the item numbered index, which must be held; item may
  // be null. False, with an Error, otherwise.
  bool Set(int index, Item* item);
  // Appends item as number end_index() + 1, taking ownership in every case:
  // an item that cannot be stored (full ring) is deleted, with an Error.
  bool Push(Item* item);
  bool IsFull() const { return end_index_ + 1 - start_index_ == N; }
  // Deletes the items numbered start_index() ... index - 1 and makes index
  // the oldest number.
  bool DeleteUntilItem(int index);

  int32_t start_index() const { return start_index_; }
  int32_t end_index() const { return end_index_; }

 private:
  static size_t Slot(int index) { return static_cast<size_t>(index) % N; }

  int32_t start_index_ = -1;
  int32_t end_index_ = -1;
  std::vector<Item*> slots_;
};

extern template class CircularBuffer<SpeechFrame<float>, 256>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_CIRCULAR_BUFFER_H_
