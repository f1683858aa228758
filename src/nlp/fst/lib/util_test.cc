/*
 * Tests SplitToVector on exact buffers. Each case copies its text into a vector, adds a NUL
 * terminator and splits it. It then checks the fields, the bytes left behind and that every piece
 * points into the buffer.
 */
#include "nlp/fst/lib/util.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_fst {
namespace {

TEST(SplitToVectorTest, Cases) {
  struct Case {
    std::string text;
    const char* delimiters;
    std::vector<std::string> fields;
    std::string after;  // The text once split.
  } cases[] = {
      {std::string("a,,b,", 5), ",", {"a", "b"}, std::string("a\0\0b\0", 5)},
      {"", ",", {}, ""},
      {",,,", ",", {}, std::string(3, '\0')},
      {"ab c", "", {"ab c"}, "ab c"},
      {"\tx  y\nz", "\t \n", {"x", "y", "z"}, std::string("\0x\0\0y\0z", 7)},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(c.text.begin(), c.text.end());
    buffer.push_back('\0');
    std::vector<char*> pieces;
    SplitToVector(buffer.data(), c.delimiters, &pieces, true);
    std::vector<std::string> fields(pieces.begin(), pieces.end());
    EXPECT_EQ(fields, c.fields) << c.text;
    // Only the text's own bytes are compared, not the added terminator; each delimiter shows up as
    // a NUL.
    EXPECT_EQ(std::string(buffer.data(), c.text.size()), c.after) << c.text;
    for (char* p : pieces) {
      EXPECT_TRUE(p >= buffer.data() && p < buffer.data() + buffer.size());
    }
  }
}

TEST(SplitToVectorTest, AppendsAndIgnoresNull) {
  char text[] = "b c";
  char first[] = "a";
  std::vector<char*> pieces = {first};
  SplitToVector(text, " ", &pieces, true);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_STREQ(pieces[0], "a");
  // The earlier entry stays first, and the new fields are appended after it.
  EXPECT_STREQ(pieces[2], "c");
  SplitToVector(nullptr, " ", &pieces, true);
  // A null text leaves the vector unchanged.
  EXPECT_EQ(pieces.size(), 3u);
}

}  // namespace
}  // namespace nlp_fst
