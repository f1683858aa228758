// The cursor shared by the resources whose bytes lie in memory: a read-only
// view of `length` bytes with a position that always stays between 0 and
// `length`. Seeks outside the bytes warn and clamp; reads stop at the end.
// The cursor never owns or writes the bytes.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_CURSOR_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_CURSOR_H_

#include <cstdint>

#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {

class MemoryCursor {
 public:
  MemoryCursor() = default;
  MemoryCursor(const uint8_t* buffer, int64_t length) { Reset(buffer, length); }

  // Serves `length` bytes at `buffer` (null: no data) from position 0.
  void Reset(const uint8_t* buffer, int64_t length);

  const uint8_t* buffer() const { return buffer_; }
  int64_t length() const { return length_; }
  int64_t Tell() const { return position_; }
  // The byte at the position; null when there is no data.
  const uint8_t* BufferPtr() const {
    return buffer_ == nullptr ? nullptr : buffer_ + position_;
  }
  bool eof() const { return buffer_ == nullptr || position_ >= length_; }
  void rewind() { position_ = 0; }

  // False, without moving, when `offset` exceeds the length; otherwise moves
  // and clamps to [0, length] with a warning.
  bool Seek(FileResource::FilePointer origin, int64_t offset);
  // Copies the whole elements that remain, at most `count`, warning when the
  // end cuts the read short.
  int64_t read(void* ptr, int64_t sizeof_element, int64_t count);
  int get_char();
  // Steps back one byte unless at 0; returns `c`.
  int un_get_char(int c);
  char* gets(char* buf, int64_t n);

 private:
  const uint8_t* buffer_ = nullptr;
  int64_t position_ = 0;
  int64_t length_ = 0;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_CURSOR_H_
