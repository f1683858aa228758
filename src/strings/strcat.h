// Concatenation of up to five texts or integers, and joining.

#ifndef STRINGS_STRCAT_H_
#define STRINGS_STRCAT_H_

#include <cstdint>
#include <string>

#include "strings/stringpiece.h"

// One argument of StrCat: a view of a text, or of the decimal form of an
// integer written into the object's own buffer.
class AlphaNum {
 public:
  AlphaNum(int32_t i);                          // NOLINT(runtime/explicit)
  AlphaNum(uint32_t i);                         // NOLINT(runtime/explicit)
  AlphaNum(int64_t i);                          // NOLINT(runtime/explicit)
  AlphaNum(uint64_t i);                         // NOLINT(runtime/explicit)
  AlphaNum(const char* text) : piece_(text) {}  // NOLINT
  AlphaNum(StringPiece text) : piece_(text) {}  // NOLINT
  AlphaNum(const std::string& text) : piece_(text) {}  // NOLINT

  AlphaNum(const AlphaNum&) = delete;
  AlphaNum& operator=(const AlphaNum&) = delete;

  StringPiece Piece() const { return piece_; }

 private:
  StringPiece piece_;
  char digits_[32];
};

std::string StrCat(const AlphaNum& a, const AlphaNum& b = "",
                   const AlphaNum& c = "", const AlphaNum& d = "",
                   const AlphaNum& e = "");

namespace strings {

// The elements of [begin, end) with `separator` between neighbours.
template <typename Iterator>
std::string Join(Iterator begin, Iterator end, StringPiece separator) {
  size_t total = 0, count = 0;
  for (Iterator it = begin; it != end; ++it, ++count) total += it->size();
  std::string result;
  if (count == 0) return result;
  result.reserve(total + separator.size() * (count - 1));
  for (Iterator it = begin; it != end; ++it) {
    if (it != begin) result.append(separator.data(), separator.size());
    result.append(*it);
  }
  return result;
}

template <typename Range>
std::string Join(const Range& range, StringPiece separator) {
  return Join(range.begin(), range.end(), separator);
}

}  // namespace strings

#endif  // STRINGS_STRCAT_H_
