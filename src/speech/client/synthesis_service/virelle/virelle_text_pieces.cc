#include "speech/client/synthesis_service/virelle/virelle_text_pieces.h"

#include "speech/tavo/engine/common/i18n/utf8_util.h"

namespace speech_client_synthesis_service {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

bool EndsSentence(char c) {
  return c == '.' || c == '!' || c == '?' || c == ';' || c == '\n';
}

bool ContinuesSequence(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the piece from `start` ends: `text` is longer than start +
// max_bytes.
size_t PieceEnd(const std::string& text, size_t start, size_t max_bytes) {
  const size_t limit = start + max_bytes;
  size_t space = 0;
  // A cut at `end` keeps text[end - 1] as the piece's last byte.
  for (size_t end = limit; end > start + 1; --end) {
    if (!IsSpace(text[end - 1])) continue;
    if (EndsSentence(text[end - 2])) return end;
    if (space == 0) space = end;
  }
  if (space != 0) return space;
  // No white space: on a code-point boundary (an invalid run of
  // continuation bytes is cut anyway).
  size_t end = limit;
  while (end > limit - 3 && ContinuesSequence(text[end])) --end;
  return ContinuesSequence(text[end]) ? limit : end;
}

}  // namespace

std::vector<std::string> SplitTextIntoPieces(const std::string& text,
                                             size_t max_bytes) {
  if (max_bytes < 4) max_bytes = 4;
  std::vector<std::string> pieces;
  size_t start = 0;
  while (text.size() - start > max_bytes) {
    const size_t end = PieceEnd(text, start, max_bytes);
    pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

int CodePointCount(const std::string& piece) {
  return static_cast<int>(
      speech::tavo::Utf8UnicodeConverter::Utf8ToUnicode(piece).size());
}

}  // namespace speech_client_synthesis_service
