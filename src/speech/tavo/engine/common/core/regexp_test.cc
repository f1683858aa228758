#include "speech/tavo/engine/common/core/regexp.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The engine logger writes to stdout while no callback is installed.
template <typename Body>
std::string CaptureLog(Body body) {
  testing::internal::CaptureStdout();
  body();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

struct Span {
  std::string text;
  int32_t start;
  int32_t end;
};

std::vector<Span> Matches(const std::string& pattern, const std::string& text) {
  Regexp re;
  EXPECT_TRUE(re.Compile(pattern)) << pattern;
  std::vector<RegMatch> matches;
  const int32_t n = re.GetAllMatches(text, &matches);
  EXPECT_EQ(n, static_cast<int32_t>(matches.size()));
  std::vector<Span> spans;
  for (const RegMatch& m : matches) {
    EXPECT_EQ(m.end, m.start + m.length);
    EXPECT_EQ(m.match, text.substr(m.start, m.length));
    spans.push_back({m.match, m.start, m.end});
  }
  return spans;
}

MATCHER_P3(IsSpan, text, start, end, "") {
  return arg.text == text && arg.start == start && arg.end == end;
}

TEST(RegexpTest, AllMatchesWithPositions) {
  EXPECT_THAT(Matches("[0-9]+", "a12b345"),
              ElementsAre(IsSpan("12", 1, 3), IsSpan("345", 4, 7)));
  // Leftmost-longest: the longer alternative wins at the same start.
  EXPECT_THAT(Matches("a|ab", "ab"), ElementsAre(IsSpan("ab", 0, 2)));
  // Every search sees the whole text: ^ only at its start, and a word
  // boundary looks at the byte before the search position.
  EXPECT_THAT(Matches("^a", "aa"), ElementsAre(IsSpan("a", 0, 1)));
  EXPECT_THAT(Matches("\\bx", "xx x"),
              ElementsAre(IsSpan("x", 0, 1), IsSpan("x", 3, 4)));
  // Positions count bytes: é is two bytes.
  EXPECT_THAT(Matches("x", "\xC3\xA9x"), ElementsAre(IsSpan("x", 2, 3)));
  EXPECT_THAT(Matches("[0-9]", "abc"), ElementsAre());
}

TEST(RegexpTest, EmptyMatchesMoveOnByOneCharacter) {
  // Each empty match is reported once, then the search resumes one
  // character later; a non-empty match resumes at its end.
  EXPECT_THAT(
      Matches("a*", "baaa"),
      ElementsAre(IsSpan("", 0, 0), IsSpan("aaa", 1, 4), IsSpan("", 4, 4)));
  // Never inside a multi-byte character.
  EXPECT_THAT(
      Matches("", "\xC3\xA9z"),
      ElementsAre(IsSpan("", 0, 0), IsSpan("", 2, 2), IsSpan("", 3, 3)));
  EXPECT_THAT(Matches("x*", ""), ElementsAre(IsSpan("", 0, 0)));
  EXPECT_THAT(Matches("$", "ab"), ElementsAre(IsSpan("", 2, 2)));
  // A truncated character at the end of the text still ends the search.
  EXPECT_THAT(Matches("", "\xE2\x82"),
              ElementsAre(IsSpan("", 0, 0), IsSpan("", 2, 2)));
}

TEST(RegexpTest, Groups) {
  Regexp re;
  ASSERT_TRUE(re.Compile("(a)|(b)"));
  EXPECT_EQ(re.num_groups(), 2);
  std::vector<RegMatch> matches;
  ASSERT_EQ(re.GetAllMatches("b", &matches), 1);
  const RegMatch& m = matches[0];
  EXPECT_EQ(m.num_groups, 2);
  EXPECT_THAT(m.groups, ElementsAre("", "b"));
  // Group 1 took no part: its positions are not positions in the text.
  EXPECT_THAT(m.group_starts, ElementsAre(-1, 0));
  EXPECT_THAT(m.group_ends, ElementsAre(-1, 1));

  ASSERT_TRUE(re.Compile("([a-z]+)=([0-9]*)"));
  ASSERT_EQ(re.GetAllMatches("x=1, yy=", &matches), 2);
  EXPECT_THAT(matches[1].groups, ElementsAre("yy", ""));
  // A group that matched the empty text has a real position.
  EXPECT_THAT(matches[1].group_starts, ElementsAre(5, 8));
  EXPECT_THAT(matches[1].group_ends, ElementsAre(7, 8));
}

TEST(RegexpTest, InvalidPatternLogsAndLeavesNoExpression) {
  Regexp re;
  bool ok = true;
  std::string log = CaptureLog([&] { ok = re.Compile("(ab"); });
  EXPECT_FALSE(ok);
  EXPECT_THAT(log, HasSubstr("Error in compiling regexp '(ab' : missing )"));
  EXPECT_EQ(re.num_groups(), -1);

  std::vector<RegMatch> matches(3);
  EXPECT_EQ(re.GetAllMatches("ab", &matches), 0);
  EXPECT_EQ(matches.size(), 3u);  // Untouched.
  EXPECT_FALSE(re.PartialMatch("ab"));
}

TEST(RegexpTest, RecompilingReplacesTheExpression) {
  Regexp re;
  ASSERT_TRUE(re.Compile("a"));
  ASSERT_TRUE(re.Compile("(b)"));
  EXPECT_EQ(re.num_groups(), 1);
  EXPECT_FALSE(re.PartialMatch("a"));
  EXPECT_TRUE(re.PartialMatch("b"));

  CaptureLog([&] { EXPECT_FALSE(re.Compile("b[")); });
  EXPECT_EQ(re.num_groups(), -1);
  EXPECT_FALSE(re.PartialMatch("b"));
  std::vector<RegMatch> matches;
  EXPECT_EQ(re.GetAllMatches("b", &matches), 0);
}

TEST(RegexpTest, PartialMatch) {
  Regexp re;
  EXPECT_FALSE(re.PartialMatch("a"));  // Nothing compiled yet.
  ASSERT_TRUE(re.Compile("[a-z]+"));
  EXPECT_TRUE(re.PartialMatch("12a"));
  EXPECT_FALSE(re.PartialMatch("123"));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
