/*
 * Formats into a 1024-byte stack buffer and returns at once when the output fits; otherwise it
 * retries on the heap at the exact size vsnprintf reported, or doubles the size while vsnprintf
 * keeps failing.
 */
#include "strings/stringprintf.h"

#include <cstdio>
#include <memory>

namespace {

// Formatting errors that persist this long are given up on: the result is
// empty rather than an ever-growing buffer.
constexpr size_t kMaxErrorBuffer = size_t{1} << 26;

}  // namespace

std::string StringPrintfV(const char* format, va_list args) {
  char stack_buffer[1024];
  va_list copy;
  // Each attempt takes a fresh va_copy because vsnprintf consumes the list it is given.
  va_copy(copy, args);
  int n = vsnprintf(stack_buffer, sizeof(stack_buffer), format, copy);
  va_end(copy);
  if (n >= 0 && n < static_cast<int>(sizeof(stack_buffer))) {
    return std::string(stack_buffer, n);
  }
  // For example, 1500 characters give n = 1500, so one heap buffer of 1501 bytes, with room for
  // the terminator.
  size_t size = n >= 0 ? static_cast<size_t>(n) + 1 : 2048;
  while (size <= kMaxErrorBuffer || n >= 0) {
    std::unique_ptr<char[]> buffer(new char[size]);
    va_copy(copy, args);
    int m = vsnprintf(buffer.get(), size, format, copy);
    va_end(copy);
    if (m >= 0 && static_cast<size_t>(m) < size) {
      return std::string(buffer.get(), m);
    }
    n = m;
    size = m >= 0 ? static_cast<size_t>(m) + 1 : size * 2;
  }
  return std::string();
}

std::string StringPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = StringPrintfV(format, args);
  va_end(args);
  return result;
}
