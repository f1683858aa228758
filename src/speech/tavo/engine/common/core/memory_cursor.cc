/*
 * Implements the clamped read-only cursor: Reset sets the view and zeroes the position, and Seek
 * computes a target from the origin and then clamps it into [0, length]. The read, get_char and
 * gets methods all advance the same position, so gets sees exactly what get_char would. Every copy
 * is bounded by the bytes left after the position.
 */
#include "speech/tavo/engine/common/core/memory_cursor.h"

#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

void MemoryCursor::Reset(const uint8_t* buffer, int64_t length) {
  buffer_ = buffer;
  // A null buffer or a negative length leaves an empty view, which keeps eof true and every read
  // at zero.
  length_ = buffer == nullptr || length < 0 ? 0 : length;
  position_ = 0;
}

bool MemoryCursor::Seek(FileResource::FilePointer origin, int64_t offset) {
  // Checked before the origin is applied: kEnd with 101 on 100 bytes is refused without moving,
  // while kEnd with INT64_MIN passes and clamps to 0.
  if (offset > length_) return false;
  // Both terms are at most length_ in size, so these sums cannot overflow.
  int64_t target = position_;
  switch (origin) {
    case FileResource::kBegin:
      target = offset;
      break;
    case FileResource::kCurrent:
      target = position_ + offset;
      break;
    case FileResource::kEnd:
      target = length_ + offset;
      break;
    // An origin outside the three leaves the target at the current position, so the seek succeeds
    // without moving.
    default:
      break;
  }
  // E.g. from 96, kCurrent with 10 gives 106, which warns of 6 bytes and stops at 100.
  if (target > length_) {
    TAVO_WARN("Attempt to seek beyond buffer end (by %lld bytes)!",
              static_cast<long long>(target - length_));
    target = length_;
  }
  if (target < 0) {
    TAVO_WARN("Attempt to seek before buffer start!");
    target = 0;
  }
  position_ = target;
  return true;
}

int64_t MemoryCursor::read(void* ptr, int64_t sizeof_element, int64_t count) {
  // Zero or negative sizes copy nothing and log nothing.
  if (sizeof_element <= 0 || count <= 0) return 0;
  const int64_t remaining = length_ - position_;
  // Compared by division so that a huge request cannot overflow.
  if (count <= remaining / sizeof_element) {
    memcpy(ptr, buffer_ + position_, sizeof_element * count);
    position_ += sizeof_element * count;
    return count;
  }
  // E.g. at 90 of 100 with 4-byte elements and count 3: 10 bytes remain and 10 / 4 = 2 whole
  // elements fit, so 8 bytes are copied and the position moves to 98; the last 2 bytes stay
  // unread.
  const int64_t whole = remaining / sizeof_element;
  TAVO_WARN("Attempt to read over buffer boundary, truncating read");
  // Not even one element fits: the warning and this error are both logged, and the position stays
  // where it was.
  if (whole == 0) {
    TAVO_ERROR(
        "Attempt to read beyond buffer, length = %lld, cur_pos_ = %lld, "
        "sizeof_element = %lld, count = %lld",
        static_cast<long long>(length_), static_cast<long long>(position_),
        static_cast<long long>(sizeof_element), static_cast<long long>(count));
    return 0;
  }
  memcpy(ptr, buffer_ + position_, sizeof_element * whole);
  position_ += sizeof_element * whole;
  return whole;
}

int MemoryCursor::get_char() {
  if (eof()) return -1;
  // The byte is read as unsigned, 0 to 255, so it can never equal the -1 end marker.
  return buffer_[position_++];
}

int MemoryCursor::un_get_char(int c) {
  // Only moves back; `c` is not stored, so the next get_char returns the byte already there.
  if (position_ > 0) --position_;
  return c;
}

char* MemoryCursor::gets(char* buf, int64_t n) {
  // n == 1 leaves room only for the terminator; n <= 0 writes nothing at all.
  if (n <= 1) {
    if (n == 1) buf[0] = '\0';
    return buf;
  }
  int64_t i = 0;
  while (i < n - 1) {
    const int c = get_char();
    if (c == -1) {
      // End reached before any byte: nullptr is returned and `buf` is left as it was.
      if (i == 0) return nullptr;
      break;
    }
    buf[i++] = static_cast<char>(c);
    // The newline is kept, as with fgets; e.g. "abcdef\n" with n = 5 gives "abcd" and then "ef\n".
    if (c == '\n') break;
  }
  buf[i] = '\0';
  return buf;
}

}  // namespace tavo
}  // namespace speech
