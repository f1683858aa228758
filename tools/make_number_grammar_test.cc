// The number-name grammar the tool writes, rewritten through the grammar
// manager and compared with a plain spell-out of the same numbers.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace {

// The reference spell-out keeps its own word tables; index n gives the name of n for every n below
// twenty.
const char* const kSmall[] = {"zero",    "one",       "two",      "three",
                              "four",    "five",      "six",      "seven",
                              "eight",   "nine",      "ten",      "eleven",
                              "twelve",  "thirteen",  "fourteen", "fifteen",
                              "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit; entries 0 and 1 are empty because numbers below twenty come from
// kSmall.
const char* const kDecades[] = {"",       "",      "twenty", "thirty",
                                "forty",  "fifty", "sixty",  "seventy",
                                "eighty", "ninety"};
// Indexed by the group of three digits counted from the right; index 0 is empty, so Join adds
// nothing after the last group.
const char* const kGroups[] = {"",           "thousand", "million",
                               "billion",    "trillion", "quadrillion",
                               "quintillion"};

// An empty side is dropped rather than joined, so no doubled or trailing spaces appear:
// Join("twenty", "") is "twenty".
std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

// Names of 1..999 ("" for 0); `uk` joins the hundred and the rest by "and".
std::string BelowThousand(int n, bool uk) {
  if (n == 0) return "";
  if (n < 20) return kSmall[n];
  if (n < 100) {
    // 45 gives "forty five"; 40 passes an empty units word, giving "forty".
    return Join(kDecades[n / 10], n % 10 == 0 ? "" : kSmall[n % 10]);
  }
  // For 105 with `uk`, rest is "five", so the result is "one hundred and five"; 100 has an empty
  // rest and gets no "and".
  std::string rest = BelowThousand(n % 100, uk);
  if (uk && !rest.empty()) rest = "and " + rest;
  return Join(std::string(kSmall[n / 100]) + " hundred", rest);
}

std::string SpellOut(uint64_t n, bool uk) {
  if (n == 0) return "zero";
  std::vector<int> groups;
  // Splits n into groups of three, least significant first: 1984 gives {984, 1}.
  for (uint64_t m = n; m > 0; m /= 1000) groups.push_back(m % 1000);
  std::string out;
  // Walks from the highest group down; the `i-- > 0` form stops after index 0 without wrapping the
  // unsigned index.
  for (size_t i = groups.size(); i-- > 0;) {
    // A zero group writes neither words nor its scale word: 1000001 is "one million one".
    if (groups[i] == 0) continue;
    std::string words = BelowThousand(groups[i], uk);
    // The UK "and" before a last group below 100 after a higher group: 2001 gives "two thousand
    // and one". A last group of 100 or more already got its "and" after "hundred", as in 1105.
    if (uk && i == 0 && n >= 1000 && groups[0] < 100) words = "and " + words;
    out = Join(out, Join(words, kGroups[i]));
  }
  return out;
}

// 1984 gives "nineteen" plus "hundred" plus "eighty four"; 2001 has hundreds digit 0 and falls
// back to the cardinal; 1900 gives "nineteen hundred".
std::string Hundreds(uint64_t n) {
  if (n >= 1100 && n <= 9999 && (n / 100) % 10 != 0) {
    return Join(BelowThousand(n / 100, false) + " hundred",
                BelowThousand(n % 100, false));
  }
  return SpellOut(n, false);
}

// Expects non-empty words. The head keeps its trailing space; the last word turns a final y into
// "ies" ("eighty" to "eighties"), takes "es" after x ("six" to "sixes"), and otherwise "s".
std::string PluralLast(const std::string& words) {
  const size_t space = words.rfind(' ');
  const std::string head =
      space == std::string::npos ? "" : words.substr(0, space + 1);
  std::string last = words.substr(head.size());
  if (last.back() == 'y') {
    last.back() = 'i';
    last += "es";
  } else if (last.back() == 'x') {
    last += "es";
  } else {
    last += "s";
  }
  return head + last;
}

class NumberGrammarTest : public ::testing::Test {
 protected:
  // Builds the archive once for the whole suite by running the tool into a temporary file, then
  // loads it into one manager shared by every test.
  static void SetUpTestSuite() {
    FLAGS_fst_error_fatal = false;
    archive_ = new speech::tavo::TempFile("");
    const std::string command =
        std::string(MAKE_NUMBER_GRAMMAR_PATH) + " " + archive_->path();
    ASSERT_EQ(0, std::system(command.c_str()));
    speech::tavo::SimpleFileResource resource;
    ASSERT_TRUE(resource.Get(archive_->path(),
                             speech::tavo::FileResource::kRead,
                             speech::tavo::FileResource::kNoHint));
    manager_ = new speech::tavo::compat::GrmManager;
    ASSERT_TRUE(manager_->LoadArchive(&resource));
  }
  static void TearDownTestSuite() {
    delete manager_;
    delete archive_;
  }

  // Every rule's rewrite of the digits of `n` against the spell-out.
  static void Check(uint64_t n) {
    // std::to_string writes no leading zero, so every input stays within the grammar's domain.
    const std::string digits = std::to_string(n);
    SCOPED_TRACE(digits);
    const struct {
      const char* rule;
      std::string expected;
    } rules[] = {
        {"CARDINAL_NUMBER_NAME", SpellOut(n, false)},
        {"UK_CARDINAL_NUMBER_NAME", SpellOut(n, true)},
        {"HUNDREDS_CARDINAL_NUMBER_NAME", Hundreds(n)},
        {"PLURAL_CARDINAL_NUMBER_NAME", PluralLast(Hundreds(n))},
    };
    for (const auto& rule : rules) {
      std::string out;
      EXPECT_TRUE(manager_->RewriteBytes(rule.rule, digits, &out)) << rule.rule;
      EXPECT_EQ(rule.expected, out) << rule.rule;
    }
  }

  // Both are created in SetUpTestSuite and deleted in TearDownTestSuite.
  static speech::tavo::TempFile* archive_;
  static speech::tavo::compat::GrmManager* manager_;
};

speech::tavo::TempFile* NumberGrammarTest::archive_ = nullptr;
speech::tavo::compat::GrmManager* NumberGrammarTest::manager_ = nullptr;

TEST_F(NumberGrammarTest, Examples) {
  const struct {
    const char* rule;
    const char* digits;
    const char* words;
  } cases[] = {
      {"CARDINAL_NUMBER_NAME", "1984", "one thousand nine hundred eighty four"},
      {"UK_CARDINAL_NUMBER_NAME", "105", "one hundred and five"},
      {"UK_CARDINAL_NUMBER_NAME", "2001", "two thousand and one"},
      {"UK_CARDINAL_NUMBER_NAME", "1105", "one thousand one hundred and five"},
      {"HUNDREDS_CARDINAL_NUMBER_NAME", "1984", "nineteen hundred eighty four"},
      {"HUNDREDS_CARDINAL_NUMBER_NAME", "2001", "two thousand one"},
      {"PLURAL_CARDINAL_NUMBER_NAME", "80", "eighties"},
      {"PLURAL_CARDINAL_NUMBER_NAME", "1900", "nineteen hundreds"},
      {"PLURAL_CARDINAL_NUMBER_NAME", "10", "tens"},
      {"PLURAL_CARDINAL_NUMBER_NAME", "6", "sixes"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(manager_->RewriteBytes(c.rule, c.digits, &out)) << c.digits;
    EXPECT_EQ(c.words, out) << c.rule << " " << c.digits;
  }
}

TEST_F(NumberGrammarTest, TableAgreesWithSpellOut) {
  std::vector<uint64_t> numbers = {0,    13,   20,   99,   100,  101,  110,
                                   1000, 1001, 1100, 1984, 2000, 9999, 10000};
  uint64_t power = 1;
  // For k = 1..19, power is 10^k; 10^19 has twenty digits and is left out, but 10^19 - 1 is
  // nineteen 9s and still fits in uint64_t.
  for (int k = 1; k <= 19; ++k) {
    power *= 10;
    if (k < 19) numbers.push_back(power);
    numbers.push_back(power - 1);  // Ends with nineteen 9s.
  }
  numbers.push_back(INT64_MAX);
  // The magnitude of INT64_MIN, one above INT64_MAX, which an int64 cannot hold.
  numbers.push_back(9223372036854775808ULL);  // |INT64_MIN|
  for (uint64_t n : numbers) Check(n);
}

TEST_F(NumberGrammarTest, RandomNumbersOfEveryLength) {
  // A fixed seed makes the picked numbers the same on every run.
  std::mt19937_64 random(39);
  for (int length = 1; length <= 19; ++length) {
    uint64_t low = 1;
    for (int i = 1; i < length; ++i) low *= 10;
    const uint64_t high =
        length == 19 ? UINT64_C(9999999999999999999) : low * 10 - 1;
    // Picks among numbers of exactly `length` digits; for length 1 the range starts at 0, so zero
    // can be drawn.
    std::uniform_int_distribution<uint64_t> pick(length == 1 ? 0 : low, high);
    for (int i = 0; i < 5; ++i) Check(pick(random));
  }
}

// Empty input, a leading zero, a non-digit, a sign, a space and twenty digits all lie outside what
// the grammar accepts.
TEST_F(NumberGrammarTest, NoRewriteForWhatIsNotANumber) {
  for (const std::string input :
       {"", "01", "00", "1a", "-1", " 1", "12345678901234567890"}) {
    // The sentinel checks that a failed rewrite leaves `out` unchanged.
    std::string out = "kept";
    EXPECT_FALSE(manager_->RewriteBytes("CARDINAL_NUMBER_NAME", input, &out))
        << input;
    EXPECT_EQ("kept", out);
  }
}

}  // namespace
