/*
 * Implements the two delimiter searches of the split iterator: each returns the piece where the
 * next delimiter lies, at or after pos, or an empty piece at the text's end, which the iterator
 * reads as the last piece.
 */
#include "strings/split.h"

#include <cstring>

namespace strings {
namespace delimiter {
namespace {

// The piece that ends the search when no delimiter is found.
StringPiece EndOf(StringPiece text) { return StringPiece(text.end(), 0); }

// With an empty delimiter every character is a piece of its own.
StringPiece AfterOneChar(StringPiece text, int32_t pos) {
  return StringPiece(text.data() + pos + 1, 0);
}

}  // namespace

StringPiece Literal::Find(StringPiece text, int32_t pos) const {
  // "ab" gives an empty piece at 1, so the iterator yields "a", then "b".
  if (text_.empty() && !text.empty()) return AfterOneChar(text, pos);
  const int64_t n = static_cast<int64_t>(text_.size());
  const int64_t size = text.size();
  // Past the first check, n is zero only for an empty text.
  if (n == 0 || pos + n > size) return EndOf(text);
  int64_t i = pos;
  while (i + n <= size) {
    // memchr finds candidates by first character; memcmp then tests the whole delimiter at each
    // one.
    const void* hit = memchr(text.data() + i, text_[0], size - i);
    if (hit == nullptr) break;
    i = static_cast<const char*>(hit) - text.data();
    // A first-character match too close to the end cannot hold the whole delimiter.
    if (i + n > size) break;
    if (memcmp(text.data() + i, text_.data(), n) == 0) {
      return StringPiece(text.data() + i, static_cast<int32_t>(n));
    }
    ++i;
  }
  return EndOf(text);
}

StringPiece AnyOf::Find(StringPiece text, int32_t pos) const {
  if (chars_.empty() && !text.empty()) return AfterOneChar(text, pos);
  if (pos >= text.size()) return EndOf(text);
  if (chars_.size() == 1) {
    const void* hit = memchr(text.data() + pos, chars_[0], text.size() - pos);
    if (hit == nullptr) return EndOf(text);
    return StringPiece(static_cast<const char*>(hit), 1);
  }
  bool is_delimiter[256] = {};
  // Bytes index the table as unsigned, so characters above 127 get valid slots.
  for (unsigned char c : chars_) is_delimiter[c] = true;
  for (int32_t i = pos; i < text.size(); ++i) {
    if (is_delimiter[static_cast<unsigned char>(text[i])]) {
      return StringPiece(text.data() + i, 1);
    }
  }
  return EndOf(text);
}

}  // namespace delimiter
}  // namespace strings
