/*
 * Checks StringPatternMatcher::Match against a table-driven reference on fixed edge cases and on
 * random short inputs. Also checks the star budget of DPMatch, that a many-star pattern finishes,
 * and PattMatchQuestions for duplicate names and label matching.
 */
#include "speech/tavo/engine/hmm/decision_trees/string_pattern_matcher.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/decision_trees/patt_match_question.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Reference matcher: the full dynamic-programming table.
bool TableMatch(const std::string& text, const std::string& pattern) {
  const size_t n = text.size();
  const size_t m = pattern.size();
  // ok[i][j] holds when the first i pattern characters match the first j text characters. A star
  // matches nothing (ok[i-1][j]) or takes one more character (ok[i][j-1]); other characters need j
  // > 0.
  std::vector<std::vector<bool>> ok(m + 1, std::vector<bool>(n + 1, false));
  ok[0][0] = true;
  for (size_t i = 1; i <= m; ++i) {
    for (size_t j = 0; j <= n; ++j) {
      const char p = pattern[i - 1];
      if (p == '*') {
        ok[i][j] = ok[i - 1][j] || (j > 0 && ok[i][j - 1]);
      } else if (j > 0) {
        ok[i][j] = ok[i - 1][j - 1] && (p == '?' || p == text[j - 1]);
      }
    }
  }
  return ok[m][n];
}

TEST(StringPatternMatcherTest, EdgeCases) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // Two stars at both ends and no "?" take the substring path, so "**" searches for an empty
  // literal and matches anything. "***" and "*?*" use the general matcher, where "*?*" needs at
  // least one character.
  const Case cases[] = {
      {"", "", true},
      {"a", "", false},
      {"", "*", true},
      {"abc", "*", true},
      {"", "**", true},
      {"xyz", "**", true},
      {"", "***", true},
      {"q", "***", true},
      {"", "*a*", false},
      {"abc", "*a*", true},
      {"abc", "*c*", true},
      {"abc", "*bc*", true},
      {"abc", "*cd*", false},
      {"a", "?", true},
      {"", "?", false},
      {"ab", "?", false},
      {"a", "a?", false},
      {"ab", "a?", true},
      {"ab", "abc", false},
      {"ab", "a?c*", false},
      {"abc", "ABC", false},
      {"^a-b+c=", "*-B+*", false},
      {"abc", "a*b*c", true},
      {"aXbYc", "a*b*c", true},
      {"abbc", "a*b*c", true},
      {"acb", "a*b*c", false},
      {"aaaa", "*aa*", true},
      {"aab", "*ab*", true},
      {"abab", "*bb*", false},
      {"a*b", "a*b", true},
      {"^sil-a+m=", "*-a+*", true},
      {"x", "*?*", true},
      {"", "*?*", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringPatternMatcher::Match(c.text, c.pattern), c.match)
        << "text \"" << c.text << "\" pattern \"" << c.pattern << "\"";
  }
}

TEST(StringPatternMatcherTest, BudgetOfTheGeneralMatcher) {
  // The stars of "a*c" must absorb one character of "abc".
  EXPECT_TRUE(StringPatternMatcher::DPMatch("abc", "a*c", 0, 1));
  // With one character already consumed the remaining budget is 0, short of the 1 needed; below,
  // consumed exceeds limit and fails at once.
  EXPECT_FALSE(StringPatternMatcher::DPMatch("abc", "a*c", 1, 1));
  EXPECT_FALSE(StringPatternMatcher::DPMatch("abc", "a*c", 2, 1));
}

TEST(StringPatternMatcherTest, RandomPatternsAgreeWithTheTable) {
  std::mt19937 random(7);
  const char text_alphabet[] = "ab-";
  const char pattern_alphabet[] = "ab-*?";
  // Texts of up to 8 characters over "ab-" and patterns of up to 7 over "ab-*?", each result
  // compared with TableMatch.
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text;
    std::string pattern;
    const int text_length = static_cast<int>(random() % 9);
    const int pattern_length = static_cast<int>(random() % 8);
    for (int i = 0; i < text_length; ++i) text += text_alphabet[random() % 3];
    for (int i = 0; i < pattern_length; ++i) {
      pattern += pattern_alphabet[random() % 5];
    }
    ASSERT_EQ(StringPatternMatcher::Match(text.c_str(), pattern.c_str()),
              TableMatch(text, pattern))
        << "text \"" << text << "\" pattern \"" << pattern << "\"";
  }
}

TEST(StringPatternMatcherTest, ManyStarsStayFast) {
  // Exponential backtracking would not finish this.
  const std::string text(3000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  // The 41 stars send this to the general matcher, whose budget check passes (3000 minus 41 fixed
  // is 2959, equal to the limit), so the wildcard loop itself must reject the missing "b".
  pattern += "*b";
  EXPECT_FALSE(StringPatternMatcher::Match(text.c_str(), pattern.c_str()));
}

TEST(PattMatchQuestionsTest, SatisfiesAndDuplicates) {
  PattMatchQuestions questions;
  auto* vowel = new PattMatchQuestion("C-Vowel", {"*-a+*", "*-e+*"});
  auto* empty = new PattMatchQuestion("Empty", {});
  EXPECT_TRUE(questions.push_back(vowel));
  EXPECT_TRUE(questions.push_back(empty));
  PattMatchQuestion duplicate("C-Vowel", {"*"});
  // A second question named C-Vowel is refused, leaving two in insertion order.
  EXPECT_FALSE(questions.push_back(&duplicate));
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions.Find("C-Vowel"), vowel);
  EXPECT_EQ(questions.list()[0], vowel);

  const std::string label_e = "^m-e+s=";
  const std::string label_s = "^e-s+sil=";
  // "-e+" matches C-Vowel's second pattern, "-s+" matches neither, and a question with no patterns
  // never matches.
  EXPECT_TRUE(vowel->Satisfies(PattMatchPredictee(&label_e)));
  EXPECT_FALSE(vowel->Satisfies(PattMatchPredictee(&label_s)));
  EXPECT_FALSE(empty->Satisfies(PattMatchPredictee(&label_e)));
  EXPECT_EQ(vowel->GetName(), "C-Vowel");
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
