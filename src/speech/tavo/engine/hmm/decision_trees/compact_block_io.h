// Little helpers for reading and writing the compact tree block: values of
// any alignment taken from a resource, and values appended to a byte string.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_BLOCK_IO_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_BLOCK_IO_H_

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"

namespace speech {
namespace tavo {
namespace hmm {

template <typename T>
bool ReadBlockValue(FileResource* file, T* value) {
  return file->read(value, sizeof(T), 1) == 1;
}

// Points `*bytes` at the next `count` bytes of a memory-mapped resource and
// skips them; false when fewer are left.
inline bool TakeBlockBytes(FileResource* file, uint64_t count,
                           const uint8_t** bytes) {
  if (!file->is_memory_mapped() ||
      count > static_cast<uint64_t>(BytesLeft(file))) {
    return false;
  }
  *bytes = file->BufferPtr();
  return count == 0 ||
         file->Seek(FileResource::kCurrent, static_cast<int64_t>(count));
}

template <typename T>
void AppendBlockValue(T value, std::string* out) {
  out->append(reinterpret_cast<const char*>(&value), sizeof(T));
}

inline void AppendBlockBytes(const void* bytes, size_t count,
                             std::string* out) {
  if (count > 0) out->append(static_cast<const char*>(bytes), count);
}

// Zero bytes up to the next multiple of 4 of `size`.
inline uint32_t PaddingTo4(uint64_t size) {
  return static_cast<uint32_t>((4 - size % 4) % 4);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_BLOCK_IO_H_
