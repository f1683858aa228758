/*
 * Text-reading helpers built on FileResource's gets and get_char. getline joins 2048-byte chunks
 * until a newline shows up and then strips the result. GetToken skips delimiters and collects
 * bytes up to the next one. Expect compares a token with the expected one and only logs on a
 * mismatch.
 */
#include "speech/tavo/engine/common/core/file_utils.h"

#include <cstring>
#include <memory>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"

namespace speech {
namespace tavo {
namespace file_utils {
namespace {

constexpr int kLineChunk = 2048;
constexpr size_t kMaxToken = 8192;

// Classification of the "C" locale, independent of the process locale.
bool IsControl(int c) { return (c >= 0 && c <= 0x1f) || c == 0x7f; }
// This covers tab, newline, vertical tab, form feed and carriage return, in addition to space.
bool IsSpace(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

}  // namespace

std::string Filename(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

std::string getline(FileResource* resource) {
  std::string line;
  char scratch[kLineChunk];
  while (true) {
    // A null return means the end came before any byte. For a later chunk, that ends a line that
    // had no trailing newline.
    if (resource->gets(scratch, kLineChunk) == nullptr) break;
    const size_t piece = strlen(scratch);
    line.append(scratch, piece);
    // A full chunk without a line break means the line goes on.
    if (piece != kLineChunk - 1 || scratch[piece - 1] == '\n') break;
  }
  string_utils::StripWhitespace(&line);
  return line;
}

std::string GetToken(FileResource* resource) {
  std::string token;
  token.reserve(64);
  bool begun = false;
  while (true) {
    const int c = resource->get_char();
    // -1 ends the data, and whatever token was gathered so far is returned.
    if (c == -1) break;
    if (IsControl(c) || IsSpace(c)) {
      if (begun) break;  // The delimiter is consumed.
    } else {
      token.push_back(static_cast<char>(c));
      begun = true;
      // Stopping at 8192 bytes leaves the next byte unread, so it starts the following token.
      if (token.size() == kMaxToken) break;
    }
    // Memory resources report the end right after the last byte, which saves one get_char call.
    // Stdio resources reach this point only after a read that returned -1.
    if (resource->eof()) break;
  }
  return token;
}

void Expect(const std::string& expected, FileResource* resource) {
  const std::string token = GetToken(resource);
  // A mismatch is only logged. The token has still been consumed, so reading goes on after it.
  if (token != expected) {
    TAVO_ERROR("Error in reading voice file. Expected '%s', got '%s'",
               expected.c_str(), token.c_str());
  }
}

}  // namespace file_utils
}  // namespace tavo
}  // namespace speech
