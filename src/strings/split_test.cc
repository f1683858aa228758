/*
 * Exercises the string helpers through their public calls: Split with a literal or AnyOf
 * delimiter, with and without SkipEmpty, and whether its pieces point into the source text; Join;
 * StrCat over texts and integers; and StringPiece copying, equality and its fatal exit for
 * oversized lengths.
 */
#include "strings/split.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "strings/strcat.h"

namespace strings {
namespace {

using Pieces = std::vector<std::string>;

TEST(SplitTest, LiteralAndAnyOf) {
  // One table row: any_of treats each character of delimiter as a separator, otherwise the whole
  // delimiter string must match; skip_empty adds SkipEmpty().
  struct Case {
    std::string text;
    std::string delimiter;
    bool any_of;
    bool skip_empty;
    Pieces pieces;
  };
  // The rows fix the edge rules: an empty text gives one empty piece unless empties are skipped,
  // an empty delimiter splits into single characters, and "a:b::" by "::" matches only at offset
  // 3, leaving "a:b" and a trailing empty piece.
  const Case cases[] = {
      {"a,b,,c", ",", false, false, {"a", "b", "", "c"}},
      {"a,b,,c", ",", false, true, {"a", "b", "c"}},
      {"a,", ",", false, false, {"a", ""}},
      {",a", ",", false, false, {"", "a"}},
      {"", ",", false, false, {""}},
      {"", ",", false, true, {}},
      {"abc", "", false, false, {"a", "b", "c"}},
      {"a::b", "::", false, false, {"a", "b"}},
      {"a:b::", "::", false, false, {"a:b", ""}},
      {"ab", "abc", false, false, {"ab"}},
      {"a b\tc", " \t", true, true, {"a", "b", "c"}},
      {"a  b", " ", true, false, {"a", "", "b"}},
      {"a.b", ".", true, false, {"a", "b"}},
      {"xyz", "", true, false, {"x", "y", "z"}},
      {"", "", true, false, {""}},
      {"__a__", "_", true, true, {"a"}},
  };
  for (const Case& c : cases) {
    Pieces got;
    if (c.any_of) {
      got = c.skip_empty ? Pieces(Split(c.text, delimiter::AnyOf(c.delimiter),
                                        SkipEmpty()))
                         : Pieces(Split(c.text, delimiter::AnyOf(c.delimiter)));
    } else {
      // c_str() selects the literal-delimiter overload that takes a const char*.
      got = c.skip_empty
                ? Pieces(Split(c.text, c.delimiter.c_str(), SkipEmpty()))
                : Pieces(Split(c.text, c.delimiter.c_str()));
    }
    EXPECT_EQ(got, c.pieces) << "'" << c.text << "' by '" << c.delimiter << "'";
  }
}

TEST(SplitTest, PiecesAreViewsIntoTheText) {
  const std::string text = "ab,cd";
  // Collecting into StringPiece copies nothing, so these pieces stay valid only while text lives.
  std::vector<StringPiece> pieces = Split(text, ",");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].data(), text.data());
  // Offset 3 is "ab" (2 characters) plus the one-character delimiter.
  EXPECT_EQ(pieces[1].data(), text.data() + 3);
}

TEST(SplitTest, IteratesLazily) {
  int count = 0;
  for (StringPiece piece : Split("x y z", delimiter::AnyOf(" "))) {
    EXPECT_EQ(piece.size(), 1);
    ++count;
  }
  EXPECT_EQ(count, 3);
  auto splitter = Split("a,b", ",");
  EXPECT_TRUE(splitter.begin() != splitter.end());
  EXPECT_TRUE(splitter.end() == splitter.end());
  EXPECT_TRUE(splitter.begin() == splitter.begin());
  // A null delimiter is the empty delimiter.
  EXPECT_EQ(Pieces(Split("ab", nullptr)), (Pieces{"a", "b"}));
}

TEST(JoinTest, Join) {
  EXPECT_EQ(Join(Pieces{"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(Join(Pieces{"a"}, ", "), "a");
  EXPECT_EQ(Join(Pieces{}, ", "), "");
  // Two empty elements still get the separator between them.
  EXPECT_EQ(Join(Pieces{"", ""}, "-"), "-");
}

TEST(StrCatTest, TextsAndIntegers) {
  EXPECT_EQ(StrCat("low_order_", 1, 1, 2, 4), "low_order_1124");
  EXPECT_EQ(StrCat("a"), "a");
  EXPECT_EQ(StrCat(""), "");
  // INT32_MIN is spelled -2147483647 - 1 because 2147483648 does not fit int32_t; it prints as
  // -2147483648.
  EXPECT_EQ(StrCat(std::string("x"), StringPiece("y"), int32_t{-2147483647 - 1},
                   uint32_t{4294967295u}, int64_t{-1}),
            "xy-21474836484294967295-1");
  EXPECT_EQ(StrCat(uint64_t{18446744073709551615u}), "18446744073709551615");
}

TEST(StringPieceDeathTest, TooLongTextIsFatal) {
  // 2^33 = 8589934592 exceeds INT32_MAX; the pattern is anchored at both ends, so the output must
  // be exactly that one line.
  EXPECT_EXIT(StringPiece::LogFatalSizeTooBig(size_t{1} << 33,
                                              "size_t to int conversion"),
              testing::ExitedWithCode(1),
              "^FATAL: size too big: 8589934592 details: size_t to int "
              "conversion\n$");
}

TEST(StringPieceTest, CopyAndCompare) {
  std::string target = "old";
  StringPiece("").CopyToString(&target);
  EXPECT_EQ(target, "");
  StringPiece("abc").CopyToString(&target);
  EXPECT_EQ(target, "abc");
  // A default piece has null data but size 0, and equality skips the byte comparison for size 0,
  // so it equals the empty literal.
  EXPECT_TRUE(StringPiece() == StringPiece(""));
  EXPECT_FALSE(StringPiece("a") == StringPiece("b"));
  EXPECT_EQ(StringPiece(static_cast<const char*>(nullptr)).size(), 0);
}

}  // namespace
}  // namespace strings
