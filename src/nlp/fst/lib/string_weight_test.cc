/*
 * Checks the int-labelled string weights in their left, right and restricted kinds: constants,
 * concatenation, division, sums, text and binary forms, hashing, reversal, iteration and
 * factoring. Each test builds weights from label lists with Str and compares them with expected
 * label lists, while Text renders a weight through operator<<. Error paths run inside Logged,
 * which clears fst_error_fatal so that a bad operation returns NoWeight and logs an ERROR line
 * instead of ending the process. The death test instead needs the flag still set.
 */
#include "nlp/fst/lib/string_weight.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"

namespace nlp_fst {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using LeftString = StringWeight<int, kLeftString>;
using RightString = StringWeight<int, kRightString>;
using RestrictString = StringWeight<int, kRestrictedString>;

// A string of the given labels; {-1} is Zero and {-2} NoWeight.
template <class W>
W Str(std::vector<int> labels) {
  // Taking the vector by value lets a test pass a brace list such as {3, 4} directly.
  return W(labels.begin(), labels.end());
}

template <class W>
std::string Text(const W& w) {
  std::ostringstream out;
  out << w;
  return out.str();
}

// Runs f with fst_error_fatal cleared and returns what it logged.
template <class F>
std::string Logged(F f) {
  // The flag is saved and put back so that later tests see it unchanged; the death test asserts it
  // is still set.
  const bool fatal = FLAGS_fst_error_fatal;
  FLAGS_fst_error_fatal = false;
  // Only stderr written while f runs is captured, so tests can compare the exact ERROR lines or
  // expect none at all.
  CaptureStderr();
  f();
  FLAGS_fst_error_fatal = fatal;
  return GetCapturedStderr();
}

// One is the empty string, while Zero and NoWeight are each a single label, -1 and -2.
TEST(StringWeightTest, ConstantsSizeAndMembership) {
  EXPECT_EQ(LeftString::One().Size(), 0u);
  EXPECT_EQ(LeftString::Zero().Size(), 1u);
  EXPECT_EQ(LeftString::Zero().FirstLabel(), -1);
  EXPECT_EQ(LeftString::NoWeight().FirstLabel(), -2);
  EXPECT_TRUE(LeftString::One().Member());
  EXPECT_TRUE(LeftString::Zero().Member());
  EXPECT_FALSE(LeftString::NoWeight().Member());
  // A longer string is a member whatever its labels.
  EXPECT_TRUE(Str<LeftString>({-2, 5}).Member());
  EXPECT_EQ(Str<LeftString>({-2, 5}).Size(), 2u);
  // Appending 0 to the empty string leaves it empty.
  LeftString w;
  w.PushBack(0);
  EXPECT_EQ(w, LeftString::One());
  // PushFront prepends, so pushing 7 and then 6 puts 6 first, giving {6, 7} ahead of the appended
  // 8.
  w.PushFront(7);
  w.PushFront(6);
  w.PushBack(8);
  EXPECT_EQ(w, Str<LeftString>({6, 7, 8}));
  // The two inequalities cover a differing length and a differing last label.
  EXPECT_NE(w, Str<LeftString>({6, 7}));
  EXPECT_NE(w, Str<LeftString>({6, 7, 9}));
}

// Times concatenates the labels, with One as identity and Zero absorbing on either side.
TEST(StringWeightTest, Times) {
  const RestrictString w = Str<RestrictString>({3, 4});
  EXPECT_EQ(Times(RestrictString::One(), w), w);
  EXPECT_EQ(Times(w, RestrictString::One()), w);
  EXPECT_EQ(Times(w, Str<RestrictString>({5})), Str<RestrictString>({3, 4, 5}));
  EXPECT_EQ(Times(RestrictString::Zero(), w), RestrictString::Zero());
  EXPECT_EQ(Times(w, RestrictString::Zero()), RestrictString::Zero());
  // The member test comes before the zero test.
  EXPECT_EQ(Times(RestrictString::Zero(), RestrictString::NoWeight()),
            RestrictString::NoWeight());
}

TEST(StringWeightTest, DivideLeft) {
  struct Case {
    std::vector<int> w1, w2, quotient;
  };
  // Each row is w1, w2 and the expected quotient. For example, {5} divided by the longer {5, 6}
  // gives One, dividing by Zero gives NoWeight, and Zero divided by {4} stays Zero.
  const Case cases[] = {
      {{5, 6}, {9}, {6}},  // Only the divisor's size counts.
      {{5, 6, 7}, {}, {5, 6, 7}}, {{5}, {5, 6}, {}},
      {{-1}, {-1}, {-2}},  // The divisor is tested first.
      {{-1}, {4}, {-1}},          {{4}, {-1}, {-2}},
      {{-2}, {4}, {-2}},          {{4}, {-2}, {-2}},
  };
  for (const Case& c : cases) {
    // The trace names the failing pair, since one loop checks every row.
    SCOPED_TRACE(::testing::PrintToString(c.w1) + " / " +
                 ::testing::PrintToString(c.w2));
    EXPECT_EQ(Divide(Str<LeftString>(c.w1), Str<LeftString>(c.w2), DIVIDE_LEFT),
              Str<LeftString>(c.quotient));
    EXPECT_EQ(Divide(Str<RestrictString>(c.w1), Str<RestrictString>(c.w2),
                     DIVIDE_LEFT),
              Str<RestrictString>(c.quotient));
  }
}

// Right division fails for both right and left strings: the result is not a member, and an ERROR
// line is logged.
TEST(StringWeightTest, DivisionsThatNoCallerAsksForFail) {
  std::string log = Logged([] {
    EXPECT_FALSE(
        Divide(Str<RightString>({1, 2}), Str<RightString>({2}), DIVIDE_RIGHT)
            .Member());
  });
  EXPECT_THAT(log, ::testing::StartsWith("ERROR: StringWeight::Divide: "));
  log = Logged([] {
    EXPECT_FALSE(
        Divide(Str<LeftString>({1, 2}), Str<LeftString>({2}), DIVIDE_RIGHT)
            .Member());
  });
  EXPECT_THAT(log, ::testing::StartsWith("ERROR: StringWeight::Divide: "));
}

TEST(StringWeightTest, RightPlusIsTheLongestCommonSuffix) {
  struct Case {
    std::vector<int> w1, w2, sum;
  };
  // The sum is read from the ends. For example, {1, 2, 3} + {7, 2, 3} matches 3 and 2, stops at 1
  // against 7, and gives {2, 3}. Zero is the identity, and NoWeight on either side wins.
  const Case cases[] = {
      {{1, 2, 3}, {7, 2, 3}, {2, 3}},
      {{1, 2}, {1, 3}, {}},
      {{2, 3}, {1, 2, 3}, {2, 3}},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {{}, {1}, {}},
      {{-1}, {4, 5}, {4, 5}},
      {{4, 5}, {-1}, {4, 5}},
      {{-1}, {-1}, {-1}},
      {{-2}, {-1}, {-2}},
      {{4}, {-2}, {-2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.w1) + " + " +
                 ::testing::PrintToString(c.w2));
    EXPECT_EQ(Plus(Str<RightString>(c.w1), Str<RightString>(c.w2)),
              Str<RightString>(c.sum));
  }
}

TEST(StringWeightTest, RestrictedPlus) {
  const RestrictString w = Str<RestrictString>({3, 4});
  // Equal arguments, a Zero argument and a NoWeight argument all pass without any log.
  std::string log = Logged([&] {
    EXPECT_EQ(Plus(w, w), w);
    EXPECT_EQ(Plus(RestrictString::Zero(), w), w);
    EXPECT_EQ(Plus(w, RestrictString::Zero()), w);
    EXPECT_EQ(Plus(RestrictString::NoWeight(), RestrictString::Zero()),
              RestrictString::NoWeight());
  });
  EXPECT_EQ(log, "");
  log = Logged([&] {
    EXPECT_EQ(Plus(w, Str<RestrictString>({3})), RestrictString::NoWeight());
  });
  // The message shows both arguments with their labels joined by underscores.
  EXPECT_EQ(log,
            "ERROR: StringWeight::Plus: unequal arguments (non-functional "
            "FST?) w1 = 3_4 w2 = 3\n");
}

// With the flag left set, the same unequal sum writes a FATAL line and exits with code 1. The
// parentheses and question mark are escaped because the expected text is a regular expression.
TEST(StringWeightDeathTest, RestrictedPlusOfUnequalStringsIsFatal) {
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  EXPECT_EXIT(Plus(Str<RestrictString>({1}), Str<RestrictString>({2})),
              ::testing::ExitedWithCode(1),
              "FATAL: StringWeight::Plus: unequal arguments "
              "\\(non-functional FST\\?\\) w1 = 1 w2 = 2");
}

// For left strings only Zero passes silently; even two equal strings sum to NoWeight with an ERROR
// line.
TEST(StringWeightTest, LeftPlusHasOnlyZeroAsIdentity) {
  const LeftString w = Str<LeftString>({3, 4});
  std::string log = Logged([&] {
    EXPECT_EQ(Plus(LeftString::Zero(), w), w);
    EXPECT_EQ(Plus(w, LeftString::Zero()), w);
  });
  EXPECT_EQ(log, "");
  log = Logged([&] { EXPECT_EQ(Plus(w, w), LeftString::NoWeight()); });
  EXPECT_THAT(log, ::testing::StartsWith("ERROR: StringWeight::Plus: "));
}

TEST(StringWeightTest, TextForm) {
  EXPECT_EQ(Text(RestrictString::One()), "Epsilon");
  EXPECT_EQ(Text(RestrictString::Zero()), "Infinity");
  EXPECT_EQ(Text(RestrictString::NoWeight()), "BadString");
  EXPECT_EQ(Text(Str<RestrictString>({3, 14, 7})), "3_14_7");
  // A negative label other than -1 or -2 prints as its number.
  EXPECT_EQ(Text(Str<RestrictString>({-5})), "-5");
  // The first label alone decides a special string.
  EXPECT_EQ(Text(Str<RestrictString>({-1, 3})), "Infinity");
}

TEST(StringWeightTest, BinaryForm) {
  struct Case {
    std::vector<int> labels;
    std::vector<int32_t> words;
  };
  // Each form is an int32 count followed by one int32 per label. Zero and NoWeight are written as
  // a count of 1 and their label.
  const Case cases[] = {
      {{}, {0}},
      {{-1}, {1, -1}},
      {{-2}, {1, -2}},
      {{3, 14, 7}, {3, 3, 14, 7}},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Str<LeftString>(c.labels).Write(out);
    // The expected bytes are the int32 words copied as they lie in memory, four bytes each.
    std::string expected(c.words.size() * 4, '\0');
    std::memcpy(&expected[0], c.words.data(), expected.size());
    EXPECT_EQ(out.str(), expected) << ::testing::PrintToString(c.labels);
  }
}

// These values pin the hash exactly, and {1, 1} against {2, 1} shows that label values and order
// both matter.
TEST(StringWeightTest, Hash) {
  EXPECT_EQ(LeftString::One().Hash(), 0u);
  EXPECT_EQ(LeftString::Zero().Hash(), 0xFFFFFFFFu);
  EXPECT_EQ(Str<LeftString>({1}).Hash(), 1u);
  EXPECT_EQ(Str<LeftString>({1, 1}).Hash(), 2u);
  EXPECT_EQ(Str<LeftString>({2, 1}).Hash(), 7u);
}

TEST(StringWeightTest, ReverseSwapsLeftAndRight) {
  // Reverse turns a left string into a right string with the labels reversed, and back again. Each
  // constant maps to the same constant of the other kind.
  const RightString r = Str<LeftString>({1, 2, 3}).Reverse();
  EXPECT_EQ(r, Str<RightString>({3, 2, 1}));
  EXPECT_EQ(r.Reverse(), Str<LeftString>({1, 2, 3}));
  EXPECT_EQ(LeftString::Zero().Reverse(), RightString::Zero());
  EXPECT_EQ(LeftString::NoWeight().Reverse(), RightString::NoWeight());
  EXPECT_EQ(LeftString::One().Reverse(), RightString::One());
  EXPECT_EQ(RightString::Type(), "right_string");
}

TEST(StringWeightTest, ReverseIteration) {
  const LeftString w = Str<LeftString>({4, 5, 6});
  std::vector<int> labels;
  // The iterator yields the last label first, and on One it is done at once.
  for (LeftString::ReverseIterator iter(w); !iter.Done(); iter.Next()) {
    labels.push_back(iter.Value());
  }
  EXPECT_EQ(labels, (std::vector<int>{6, 5, 4}));
  EXPECT_TRUE(LeftString::ReverseIterator(LeftString::One()).Done());
}

TEST(StringWeightTest, StringFactor) {
  // The factor splits off the first label. A single-label string gives that label and One.
  auto f = StringFactor<int, kLeftString>(Str<LeftString>({4, 5, 6})).Value();
  EXPECT_EQ(f.first, Str<LeftString>({4}));
  EXPECT_EQ(f.second, Str<LeftString>({5, 6}));
  auto g =
      StringFactor<int, kRestrictedString>(Str<RestrictString>({4})).Value();
  EXPECT_EQ(g.first, Str<RestrictString>({4}));
  EXPECT_EQ(g.second, RestrictString::One());
}

TEST(StringWeightTest, CopiesAreIndependent) {
  // Changing and then clearing the original must leave the copy's labels intact.
  LeftString w = Str<LeftString>({1, 2, 3});
  const LeftString copy = w;
  w.PushBack(4);
  w.Clear();
  EXPECT_EQ(copy, Str<LeftString>({1, 2, 3}));
}

}  // namespace
}  // namespace nlp_fst
