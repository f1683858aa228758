/*
 * Checks the lenient codec with table-driven cases. They cover decoding of valid sequences of
 * every length, of each kind of malformed input and of values the decoder lets through; encoding
 * at each length boundary, checked back through the decoder; a round trip of valid text; and the
 * per-character and per-code-point splits.
 */
#include "speech/tavo/engine/common/i18n/utf8_util.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Gives each case a fresh vector, since the decoder appends to whatever it is given.
std::vector<int32_t> Decode(const std::string& text) {
  std::vector<int32_t> code_points;
  Utf8StringToCodePoints(text, &code_points);
  return code_points;
}

TEST(Utf8DecodeTest, ValidAndMalformedInput) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int32_t> code_points;
  };
  // In the six-byte case, FD contributes one bit and the five BF bytes add 30 one bits, giving
  // 0x7FFFFFFF. The NUL case passes an explicit length of 3 because a plain literal would end the
  // string at the NUL.
  const Case cases[] = {
      {"one to four bytes",
       "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       {0x41, 0xE9, 0x20AC, 0x1F600}},
      {"five bytes", "\xF8\x88\x80\x80\x80", {0x200000}},
      {"six bytes, 31 bits", "\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}},
      {"NUL is a character", std::string("a\0b", 3), {'a', 0, 'b'}},
      {"lone continuation byte", "\x80", {0xFFFD}},
      {"FE", "\xFE", {0xFFFD}},
      {"FF", "\xFF", {0xFFFD}},
      {"stray bytes are each replaced",
       "a\x80\xBFz",
       {'a', 0xFFFD, 0xFFFD, 'z'}},
      // The byte that breaks a sequence is dropped with it.
      {"broken two-byte sequence", "\xC3\x41", {0xFFFD}},
      // C3 is dropped with the broken sequence, so A9 is a stray byte.
      {"broken by a lead byte", "\xE2\x82\xC3\xA9x", {0xFFFD, 0xFFFD, 'x'}},
      {"truncated at the end", "\xC3", {}},
      {"truncated after a character", "a\xF0\x9F\x98", {'a'}},
      {"overlong form", "\xC0\x80", {0}},
      {"surrogate", "\xED\xA0\x80", {0xD800}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0x110000}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Decode(c.bytes), ElementsAreArray(c.code_points)) << c.name;
  }
}

TEST(Utf8DecodeTest, AppendsToTheVector) {
  // The two values already present show that the decoder appends rather than clears.
  std::vector<int32_t> code_points = {7, 8};
  Utf8StringToCodePoints("ab", &code_points);
  EXPECT_THAT(code_points, ElementsAre(7, 8, 'a', 'b'));
}

TEST(Utf8EncodeTest, EveryLength) {
  struct Case {
    int32_t code_point;
    std::string bytes;
  };
  // Each adjacent pair is the last value of one byte length and the first of the next, so every
  // range boundary in the encoder is hit.
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
      {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
      {-1, "\xFF"},  // Negative values are written as their low 8 bits.
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePointsToUtf8String({c.code_point}), c.bytes)
        << std::hex << c.code_point;
    // -1 encodes to FF, which decodes to U+FFFD, so negative values are not checked back through
    // the decoder.
    if (c.code_point >= 0) {
      EXPECT_THAT(Decode(c.bytes), ElementsAre(c.code_point))
          << std::hex << c.code_point;
    }
  }
}

TEST(Utf8EncodeTest, ValidTextRoundTrips) {
  const std::string text =
      "Stra\xC3\x9F"
      "e \xE2\x82\xAC 5 \xF0\x9F\x98\x80 "
      "\xED\x95\x9C";
  EXPECT_EQ(CodePointsToUtf8String(Decode(text)), text);
}

TEST(Utf8UnicodeConverterTest, SplitsIntoCharactersAndCodePoints) {
  // The stray 80 comes back as the three bytes of U+FFFD, and an empty text gives no pieces.
  EXPECT_THAT(Utf8UnicodeConverter::Utf8StringToVector("a\xC3\xA9\x80z"),
              ElementsAre("a", "\xC3\xA9", "\xEF\xBF\xBD", "z"));
  EXPECT_THAT(Utf8UnicodeConverter::Utf8StringToVector(""), ElementsAre());
  EXPECT_THAT(Utf8UnicodeConverter::Utf8ToUnicode("a\xE2\x82\xAC"),
              ElementsAre('a', 0x20AC));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
