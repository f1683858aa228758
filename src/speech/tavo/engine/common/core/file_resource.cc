/*
 * Holds the checks and helpers that every resource shares. write validates and then calls the
 * subclass's WriteImp. fprintf formats into a buffer and goes through WriteImp directly.
 * ReadToString rewinds and reads the whole resource in chunks through the virtual read.
 */
#include "speech/tavo/engine/common/core/file_resource.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>

namespace speech {
namespace tavo {

FileResource::~FileResource() { filename_.clear(); }

int64_t FileResource::write(const void* ptr, int64_t sizeof_element,
                            int64_t count) {
  // Write-mode is checked before the memory-backed test, so a read-only resource logs the
  // read-only error first.
  if (mode_ != kWrite) {
    TAVO_ERROR("Attempt to write to a read only resource %s",
               filename_.c_str());
    return 0;
  }
  if (is_memory_mapped()) {
    TAVO_ERROR("Attempt to write to a memory file resource");
    return 0;
  }
  if (ptr == nullptr) {
    TAVO_ERROR("Data pointer is NULL on write to \"%s\"", filename_.c_str());
    return 0;
  }
  // Zero or negative sizes write nothing and log nothing.
  if (sizeof_element <= 0 || count <= 0) return 0;
  return WriteImp(ptr, sizeof_element, count);
}

int64_t FileResource::fprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf consumes `args`, so a copy is kept for the second, formatting pass.
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return 0;
  }
  // One extra byte holds the NUL that vsnprintf always writes.
  std::unique_ptr<char[]> text(new char[length + 1]);
  vsnprintf(text.get(), length + 1, format, again);
  va_end(again);
  // fprintf skips the mode and memory checks that write performs.
  return WriteImp(text.get(), 1, length);
}

int64_t FileResource::ReadToString(std::string* out, int64_t max_length) {
  if (out == nullptr) return -1;
  out->clear();
  if (max_length == 0) return 0;
  int64_t total = length();
  if (total < 0) total = 0;
  // Reading always starts from the first byte, whatever the position was.
  if (Tell() != 0) rewind();
  // A negative limit becomes the largest size a string can hold, capped to int64_t.
  if (max_length < 0) {
    max_length = static_cast<int64_t>(
        std::min<size_t>(out->max_size(), std::numeric_limits<int64_t>::max()));
  }
  int64_t wanted = std::min(total, max_length);
  out->reserve(static_cast<size_t>(wanted));
  // The data is read in chunks of at most 4096 bytes. For example, 10000 bytes come in as 4096,
  // 4096 and 1808.
  const int64_t scratch_size = std::min<int64_t>(wanted, 4096);
  std::unique_ptr<char[]> scratch(
      new char[scratch_size > 0 ? scratch_size : 1]);
  int64_t last = 0;
  while (wanted > 0) {
    last = read(scratch.get(), 1, std::min(wanted, scratch_size));
    if (last <= 0) break;
    out->append(scratch.get(), static_cast<size_t>(last));
    wanted -= last;
  }
  // A short read that returns 0 stops early and yields the partial size. Only a negative read
  // result yields -1.
  if (last < 0) return -1;
  return static_cast<int64_t>(out->size());
}

}  // namespace tavo
}  // namespace speech
