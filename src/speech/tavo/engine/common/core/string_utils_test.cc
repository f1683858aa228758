/*
 * Table-driven tests for the string helpers and the limit constants, each printing its input on
 * failure. The cases pin edge behaviour: SplitString drops empty fields but ToIntVector keeps
 * them, trimming differs at each end, substitution does not rescan its output, quotes are escaped,
 * and IsInt has strict integer bounds.
 */
#include "speech/tavo/engine/common/core/string_utils.h"

#include <cmath>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace string_utils {
namespace {

using Fields = std::vector<std::string>;

TEST(StringUtilsTest, Limits) {
  EXPECT_EQ(MAX_INT32, 2147483647);
  EXPECT_EQ(MIN_INT32, -2147483647 - 1);
  EXPECT_GT(MIN_FLOAT, 0.0f);
  EXPECT_FLOAT_EQ(MIN_FLOAT, 1.1754944e-38f);
  EXPECT_GT(MIN_DOUBLE, 0.0);
  EXPECT_TRUE(std::isinf(INF_FLOAT));
  EXPECT_EQ(MAX_UINT16, 65535);
  EXPECT_EQ(MAX_UINT32, 4294967295u);
}

TEST(StringUtilsTest, SplitString) {
  struct Case {
    std::string text;
    std::string separators;  // One byte: the char overload.
    Fields fields;
  };
  // The last case shows a NUL byte working as a separator, since the strings carry explicit
  // lengths.
  const Case cases[] = {
      {"", ",", {}},
      {",,,", ",", {}},
      {",a,,b,", ",", {"a", "b"}},
      {"abc", ",", {"abc"}},
      {"a b\tc", " \t", {"a", "b", "c"}},
      {"abc", "", {"abc"}},
      {"  a  ", " ", {"a"}},
      {std::string("a\0b", 3), std::string("\0", 1), {"a", "b"}},
  };
  for (const Case& c : cases) {
    // The char overload only fits one-byte separator sets. The string overload runs for every
    // case, including an empty set, which splits nothing.
    if (c.separators.size() == 1) {
      EXPECT_EQ(SplitString(c.text, c.separators[0]), c.fields) << c.text;
    }
    EXPECT_EQ(SplitString(c.text, c.separators), c.fields) << c.text;
  }
}

TEST(StringUtilsTest, ToIntVector) {
  struct Case {
    std::string text;
    char separator;
    std::vector<int32_t> values;
  };
  // "1,,2" and ",1" show empty fields becoming 0, unlike SplitString. "7abc, -8" shows trailing
  // text ignored and a leading blank skipped by strtol.
  const Case cases[] = {
      {"  3;4 ", ';', {3, 4}},
      {"x", ',', {0}},
      {"99999999999", ',', {2147483647}},
      {"-99999999999", ',', {-2147483647 - 1}},
      {"1,,2", ',', {1, 0, 2}},
      {"1,", ',', {1, 0}},
      {",1", ',', {0, 1}},
      {"", ',', {}},
      {" \t\r\n", ',', {}},
      {"7abc, -8", ',', {7, -8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToIntVector(c.text, c.separator), c.values) << c.text;
  }
}

TEST(StringUtilsTest, Joining) {
  EXPECT_EQ(ToString(Fields{"a", "b", "c"}, ", "), "a, b, c");
  EXPECT_EQ(ToString(Fields{"a"}, ", "), "a");
  EXPECT_EQ(ToString(Fields{}, ", "), "");
  // The empty middle field still gets a separator on each side, giving two blanks.
  EXPECT_EQ(UnSplitString(Fields{"x", "", "y"}), "x  y");

  const float floats[] = {1.0f, -0.25f};
  // Floats print with "%f", six decimals each.
  EXPECT_EQ(ToString(floats, 2, ", "), "1.000000, -0.250000");
  EXPECT_EQ(ToString(floats, 0, ", "), "");
  EXPECT_EQ(ToString(std::vector<float>{0.5f}, ","), "0.500000");
  EXPECT_EQ(ToString(std::vector<int>{1, -2, 2147483647}, " "),
            "1 -2 2147483647");
  EXPECT_EQ(ToString(std::vector<int>{}, " "), "");
  // Huge values still fit the per-value buffer.
  EXPECT_EQ(ToString(std::vector<float>{MAX_FLOAT}, "").size(), 46u);
}

TEST(StringUtilsTest, StripWhitespace) {
  struct Case {
    std::string in, out;
  };
  // "\na" and " \r\na\r\n" show that line ends are kept at the front and stripped only at the
  // back.
  const Case cases[] = {
      {" \r\na\r\n", "\r\na"}, {"\t\t", ""},   {"\r", ""}, {"", ""},
      {" a b ", "a b"},        {"\na", "\na"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    StripWhitespace(&text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(StringUtilsTest, RemoveAndGsub) {
  std::string text = "a-b--c-";
  remove(&text, '-');
  EXPECT_EQ(text, "abc");

  struct Case {
    std::string in, pattern, replacement, out;
  };
  // "aaa" with "aa" gives "ba" because matches do not overlap. "aa" with "a" replaced by "aa"
  // gives "aaaa" because inserted text is skipped.
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"}, {"aa", "a", "aa", "aaaa"},
      {"abc", "", "x", "abc"},  {"", "a", "b", ""},
      {"xyx", "x", "", "y"},    {"a.b.c", ".", "::", "a::b::c"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    gsub(&s, c.pattern, c.replacement);
    EXPECT_EQ(s, c.out) << c.in << " " << c.pattern;
  }
}

TEST(StringUtilsTest, ToLowerAndAfter) {
  EXPECT_EQ(ToLower("ABC"), "abc");
  // The two-byte UTF-8 letter passes through; only the ASCII Z changes.
  EXPECT_EQ(ToLower("\xC3\x84Z"), "\xC3\x84z");
  EXPECT_EQ(after("a.b.c", '.'), "b.c");
  EXPECT_EQ(after("abc", '.'), "");
  // A separator at the very end leaves nothing after it. An empty string separator matches at 0
  // and returns everything.
  EXPECT_EQ(after("abc.", '.'), "");
  EXPECT_EQ(after("a::b", "::"), "b");
  EXPECT_EQ(after("abc", ""), "abc");
  EXPECT_EQ(after("abc", "::"), "");
}

TEST(StringUtilsTest, QuoteStringAndUnescapedQuotes) {
  const std::string quoted = QuoteString("a\"b\\c");
  // Two escapes add two bytes to the 5-byte input, and the two quotes bring it to 9.
  EXPECT_EQ(quoted, "\"a\\\"b\\\\c\"");
  EXPECT_EQ(quoted.size(), 9u);
  EXPECT_EQ(QuoteString(""), "\"\"");
  EXPECT_TRUE(IsUnescapedQuote(quoted, 0));
  EXPECT_TRUE(IsUnescapedQuote(quoted, 8));
  // Index 3 is the inner quote preceded by one backslash, so it is escaped. Index 9 is past the
  // end and index 1 is not a quote.
  EXPECT_FALSE(IsUnescapedQuote(quoted, 3));
  EXPECT_FALSE(IsUnescapedQuote(quoted, 9));
  EXPECT_FALSE(IsUnescapedQuote(quoted, -1));
  EXPECT_FALSE(IsUnescapedQuote(quoted, 1));
  // Two backslashes escape each other, so the quote after them is unescaped.
  EXPECT_TRUE(IsUnescapedQuote("x\\\\\"", 3));
}

TEST(StringUtilsTest, IsInt) {
  struct Case {
    std::string text;
    bool is_int;
  };
  // "" counts as 0, and "12 " fails because strtol stops at the blank. "2147483647" and
  // "-2147483648" fail because the bounds are strict.
  const Case cases[] = {
      {"", true},
      {"0", true},
      {"-5", true},
      {"+5", true},
      {" 12", true},
      {"12 ", false},
      {"1.5", false},
      {"0x10", false},
      {"-", false},
      {"2147483646", true},
      {"-2147483647", true},
      {"2147483647", false},
      {"-2147483648", false},
      {"99999999999999999999", false},
      {std::string("1\0"
                   "2",
                   3),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInt(c.text), c.is_int) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace string_utils
}  // namespace tavo
}  // namespace speech
