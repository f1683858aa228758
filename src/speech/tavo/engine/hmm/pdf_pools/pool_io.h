// Reading helpers of the density payloads: whole-item reads and a byte
// budget that counts from the file must fit before anything is allocated.
#ifndef SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_POOL_IO_H_
#define SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_POOL_IO_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {
namespace hmm {

// Most items a record may claim when they take no bytes in the file.
constexpr int64_t kMaxFreeItems = 65535;

// True when a memory-backed resource holds fewer than `bytes` more bytes:
// such a resource logs a read past its end as an error of its own, and the
// pool readers log one line per failure.
inline bool InMemoryAndShort(FileResource* file, int64_t bytes) {
  return file->is_memory_mapped() && file->length() - file->Tell() < bytes;
}

// Reads one value of T; true when it was read whole.
template <typename T>
bool ReadValue(FileResource* file, T* value) {
  if (InMemoryAndShort(file, sizeof(T))) return false;
  return file->read(value, sizeof(T), 1) == 1;
}

// Reads values->size() values of T at once.
template <typename T>
bool ReadValues(FileResource* file, std::vector<T>* values) {
  const int64_t n = static_cast<int64_t>(values->size());
  if (n == 0) return true;
  if (InMemoryAndShort(file, n * static_cast<int64_t>(sizeof(T)))) {
    return false;
  }
  return file->read(values->data(), sizeof(T), n) == n;
}

template <typename T>
bool WriteValue(FileResource* file, const T& value) {
  return file->write(&value, sizeof(T), 1) == 1;
}

template <typename T>
bool WriteValues(FileResource* file, const T* values, int64_t n) {
  return n == 0 || file->write(values, sizeof(T), n) == n;
}

// Bytes a payload may still claim.
class ByteBudget {
 public:
  explicit ByteBudget(int64_t bytes) : left_(bytes) {}
  // Takes `count` items of `item_bytes` each; false, taking nothing, when
  // the count is negative or they do not fit. Items of no bytes are limited
  // to kMaxFreeItems.
  bool Take(int64_t count, int64_t item_bytes) {
    if (count < 0) return false;
    if (item_bytes <= 0) return count <= kMaxFreeItems;
    if (count > left_ / item_bytes) return false;
    left_ -= count * item_bytes;
    return true;
  }
  int64_t left() const { return left_; }

 private:
  int64_t left_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PDF_POOLS_POOL_IO_H_
