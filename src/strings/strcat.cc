/*
 * Gives integers their decimal text for AlphaNum and concatenates up to five AlphaNum pieces into
 * one string whose size is computed before any byte is copied.
 */
#include "strings/strcat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

AlphaNum::AlphaNum(int32_t i) {
  // snprintf returns the character count, which becomes the piece length; the longest output of
  // any of these types, 20 characters, fits the 32-byte buffer.
  int n = snprintf(digits_, sizeof(digits_), "%" PRId32, i);
  piece_ = StringPiece(digits_, n);
}

AlphaNum::AlphaNum(uint32_t i) {
  int n = snprintf(digits_, sizeof(digits_), "%" PRIu32, i);
  piece_ = StringPiece(digits_, n);
}

AlphaNum::AlphaNum(int64_t i) {
  int n = snprintf(digits_, sizeof(digits_), "%" PRId64, i);
  piece_ = StringPiece(digits_, n);
}

AlphaNum::AlphaNum(uint64_t i) {
  int n = snprintf(digits_, sizeof(digits_), "%" PRIu64, i);
  piece_ = StringPiece(digits_, n);
}

std::string StrCat(const AlphaNum& a, const AlphaNum& b, const AlphaNum& c,
                   const AlphaNum& d, const AlphaNum& e) {
  const StringPiece pieces[] = {a.Piece(), b.Piece(), c.Piece(), d.Piece(),
                                e.Piece()};
  size_t total = 0;
  for (const StringPiece& p : pieces) total += p.size();
  std::string result(total, '\0');
  // With total 0 there is nothing to write and out stays null; the empty check below keeps memcpy
  // from ever receiving it.
  char* out = total == 0 ? nullptr : &result[0];
  for (const StringPiece& p : pieces) {
    if (p.empty()) continue;
    memcpy(out, p.data(), p.size());
    out += p.size();
  }
  return result;
}
