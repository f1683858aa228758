// Cutting a long text into pieces.

#include "speech/client/synthesis_service/virelle/virelle_text_pieces.h"

#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

using ::testing::ElementsAre;

// In the white-space case, bound 9 gives no sentence end before a space, so the cut falls after
// the last space within the first 9 bytes: "aaa bbb " (8 bytes). In the code-point case, byte 4
// starts "€", so the cut stays at 4.
TEST(VirelleTextPiecesTest, WhereTextsAreCut) {
  const struct {
    const char* what;
    std::string text;
    size_t max_bytes;
    std::vector<std::string> pieces;
  } kCases[] = {
      {"empty", "", 8, {""}},
      {"fits", "two words", 9, {"two words"}},
      {"after the last sentence end",
       "One. Two three! Four five",
       20,
       {"One. Two three! ", "Four five"}},
      {"a line break ends a sentence",
       "one\n two three four",
       12,
       {"one\n ", "two three ", "four"}},
      {"else after white space", "aaa bbb ccc ddd", 9, {"aaa bbb ", "ccc ddd"}},
      {"a dot without space does not end", "a.b.c.d e", 6, {"a.b.c.", "d e"}},
      {"else at the bound", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      // "é" is two bytes, "€" three: never cut inside one.
      {"on a code-point boundary",
       "ab\xc3\xa9\xe2\x82\xac",
       4,
       {"ab\xc3\xa9", "\xe2\x82\xac"}},
      {"inside a run of stray continuation bytes",
       std::string(9, '\x80'),
       4,
       {std::string(4, '\x80'), std::string(4, '\x80'), "\x80"}},
  };
  // The case's name labels any failure.
  for (const auto& c : kCases) {
    EXPECT_EQ(SplitTextIntoPieces(c.text, c.max_bytes), c.pieces) << c.what;
  }
}

// Any bytes, control characters and invalid UTF-8 among them: pieces within
// the bound that put the text back together.
TEST(VirelleTextPiecesTest, PiecesOfAnyBytesMakeTheText) {
  // A fixed seed makes the 200 texts (0 to 2999 bytes, bounds 4 to 303) the same on every run, so
  // a failure repeats.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text(random() % 3000, ' ');
    for (char& c : text) c = static_cast<char>(random() % 256);
    const size_t max_bytes = 4 + random() % 300;
    const std::vector<std::string> pieces =
        SplitTextIntoPieces(text, max_bytes);
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), max_bytes);
      // Only a text that fits may give an empty piece, such as the single "" of an empty text.
      EXPECT_TRUE(!piece.empty() || pieces.size() == 1);
      joined += piece;
    }
    // The pieces joined in order must match the text byte for byte, so no cut loses or repeats a
    // byte.
    EXPECT_EQ(joined, text);
  }
}

TEST(VirelleTextPiecesTest, CodePointsOfAPiece) {
  EXPECT_EQ(CodePointCount(""), 0);
  // "é" (2 bytes) and "€" (3 bytes) count as one code point each: a, b, é, € make 4.
  EXPECT_EQ(CodePointCount("ab\xc3\xa9\xe2\x82\xac"), 4);
}

}  // namespace
}  // namespace speech_client_synthesis_service
