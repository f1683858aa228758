// Template bodies of circular_buffer.h.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_CIRCULAR_BUFFER_INL_H_
#define SPEECH_TAVO_ENGINE_VOCODER_CIRCULAR_BUFFER_INL_H_

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/vocoder/circular_buffer.h"

namespace speech {
namespace tavo {
namespace vocoder {

// Deletes whatever all N slots still hold; slots released by Set or DeleteUntilItem are null, and
// deleting null does nothing.
template <typename Item, int N>
CircularBuffer<Item, N>::~CircularBuffer() {
  start_index_ = -1;
  end_index_ = -1;
  for (Item*& item : slots_) {
    delete item;
    item = nullptr;
  }
}

template <typename Item, int N>
Item* CircularBuffer<Item, N>::Get(int index) const {
  // Rejects a call before the first Push, numbers outside start_index_ ... end_index_, and any
  // number N or more below end_index_.
  if (start_index_ < 0 || index < start_index_ || index > end_index_ ||
      end_index_ - index >= N) {
    TAVO_ERROR("Attempt to get item %d that does not exist in the buffer",
               index);
    return nullptr;
  }
  return slots_[Slot(index)];
}

template <typename Item, int N>
bool CircularBuffer<Item, N>::Set(int index, Item* item) {
  if (index < start_index_ || start_index_ < 0) {
    TAVO_ERROR("Index %d is too small (minimum value = %d)", index,
               start_index_);
    return false;
  }
  if (index > end_index_) {
    TAVO_ERROR("Index %d is too big (maximum value = %d)", index, end_index_);
    return false;
  }
  Item*& slot = slots_[Slot(index)];
  // Checking for the same pointer keeps a repeated Set from freeing the item it then stores.
  if (slot != item) delete slot;
  slot = item;
  return true;
}

template <typename Item, int N>
bool CircularBuffer<Item, N>::Push(Item* item) {
  if (start_index_ == -1) start_index_ = 0;
  const int32_t n = end_index_ + 1;
  // Room check: with start 0 and end 255, n is 256, and 256 - 0 is not below 256, so the push is
  // refused.
  if (n - start_index_ < N) {
    // end_index_ moves first because Set rejects any number above it.
    end_index_ = n;
    if (Set(n, item)) return true;
    TAVO_ERROR(
        "Push failed - this should not happen. start_index = %d, end_index = "
        "%d, buffer size = %d",
        start_index_, end_index_, N);
    delete item;
    return false;
  }
  TAVO_ERROR(
      "Push data overflow. start_index = %d, end_index = %d, buffer size = %d",
      start_index_, end_index_, N);
  delete item;
  return false;
}

template <typename Item, int N>
bool CircularBuffer<Item, N>::DeleteUntilItem(int index) {
  // The oldest number never moves back.
  if (index < start_index_) {
    TAVO_ERROR("Index %d is too small (minimum value = %d)", index,
               start_index_);
    return false;
  }
  // A number past end_index() fails at end_index() + 1 after the lower items are released, leaving
  // start_index() unchanged; an index equal to start_index() releases nothing and succeeds.
  for (int i = start_index_; i < index; ++i) {
    if (!Set(i, nullptr)) return false;
  }
  start_index_ = index;
  return true;
}

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_CIRCULAR_BUFFER_INL_H_
