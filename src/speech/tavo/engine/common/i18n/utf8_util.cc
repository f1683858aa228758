/*
 * Decodes UTF-8 bytes into code points and encodes them back. AppendUtf8 is the one encoder,
 * shared by CodePointsToUtf8String and Utf8StringToVector. Utf8StringToCodePoints is the one
 * decoder: a byte-at-a-time state machine whose only state is the count of continuation bytes
 * still expected and the bits gathered so far.
 */
#include "speech/tavo/engine/common/i18n/utf8_util.h"

namespace {

constexpr int32_t kReplacementCharacter = 0xFFFD;

// Picks the byte count from the value's range, then writes the top bits into the lead byte and six
// bits into each continuation byte. For example, 0x20AC needs two continuation bytes and comes out
// as E2 82 AC.
void AppendUtf8(int32_t c, std::string* out) {
  // The number of continuation bytes and the lead byte's marker bits.
  int continuation;
  unsigned char marker;
  // Negative values land here too, because the comparison is signed; the mask keeps their low
  // byte, so -1 becomes FF.
  if (c < 0x80) {
    out->push_back(static_cast<char>(c & 0xFF));
    return;
  } else if (c < 0x800) {
    continuation = 1;
    marker = 0xC0;
  } else if (c < 0x10000) {
    continuation = 2;
    marker = 0xE0;
  } else if (c < 0x200000) {
    continuation = 3;
    marker = 0xF0;
  } else if (c < 0x4000000) {
    continuation = 4;
    marker = 0xF8;
  } else {
    continuation = 5;
    marker = 0xFC;
  }
  const uint32_t value = static_cast<uint32_t>(c);
  // The range chosen above keeps the shifted value within the marker's free bits: 0x7FFFFFFF
  // shifted by 30 is 1, giving FD.
  out->push_back(static_cast<char>(marker | (value >> (6 * continuation))));
  for (int i = continuation - 1; i >= 0; --i) {
    out->push_back(static_cast<char>(0x80 | ((value >> (6 * i)) & 0x3F)));
  }
}

}  // namespace

void Utf8StringToCodePoints(const std::string& text,
                            std::vector<int32_t>* code_points) {
  int expected = 0;  // Continuation bytes still to come.
  uint32_t value = 0;
  for (const char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (expected > 0) {
      if ((byte & 0xC0) == 0x80) {
        value = (value << 6) | (byte & 0x3F);
        if (--expected == 0) {
          code_points->push_back(static_cast<int32_t>(value));
        }
      } else {
        // The broken sequence and this byte go together.
        code_points->push_back(kReplacementCharacter);
        // The breaking byte is not read again as a lead byte, so a sequence it would have started
        // is lost and each of its continuation bytes becomes U+FFFD.
        expected = 0;
      }
      continue;
    }
    if (byte < 0x80) {
      code_points->push_back(byte);
    } else if ((byte & 0xE0) == 0xC0) {
      // The lead masks keep 5, 4, 3, 2 and 1 payload bits for the two- to six-byte forms.
      value = byte & 0x1F;
      expected = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      value = byte & 0x0F;
      expected = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      value = byte & 0x07;
      expected = 3;
    } else if ((byte & 0xFC) == 0xF8) {
      value = byte & 0x03;
      expected = 4;
    } else if ((byte & 0xFE) == 0xFC) {
      value = byte & 0x01;
      expected = 5;
    } else {
      // A continuation byte where a lead byte belongs, or FE, FF.
      code_points->push_back(kReplacementCharacter);
    }
  }
  // A sequence still waiting for continuation bytes is dropped.
}

std::string CodePointsToUtf8String(const std::vector<int32_t>& code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (const int32_t c : code_points) AppendUtf8(c, &out);
  return out;
}

namespace speech {
namespace tavo {

std::vector<std::string> Utf8UnicodeConverter::Utf8StringToVector(
    const std::string& text) {
  std::vector<int32_t> code_points;
  Utf8StringToCodePoints(text, &code_points);
  std::vector<std::string> characters;
  characters.reserve(code_points.size());
  for (const int32_t c : code_points) {
    std::string character;
    AppendUtf8(c, &character);
    characters.push_back(std::move(character));
  }
  return characters;
}

std::vector<int32_t> Utf8UnicodeConverter::Utf8ToUnicode(
    const std::string& text) {
  std::vector<int32_t> code_points;
  Utf8StringToCodePoints(text, &code_points);
  return code_points;
}

}  // namespace tavo
}  // namespace speech
