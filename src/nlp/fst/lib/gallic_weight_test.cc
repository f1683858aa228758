/*
 * Checks the Gallic weight's algebra and encodings: the constants and Member, Plus on right and
 * restricted strings, Times, Divide, Quantize (directly and through QuantizeMapper on an arc), the
 * type that Reverse returns, type names, Hash, NearlyEqual and the binary form written by Write.
 * The Gallic helper builds any Gallic type from a label list and a cost, and FloatBits exposes a
 * float's bit pattern for values that == cannot compare. One test turns the global fst_error_fatal
 * flag off to capture a logged error, then restores the saved value.
 */
#include "nlp/fst/lib/gallic_weight.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/gallic_arc.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/reverse_arc.h"

namespace nlp_fst {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Zero's cost, and with a minus sign a cost that makes a weight a non-member.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a weight of type W from its output labels and its cost; for example,
// Gallic<LeftGallicWeight>({1, 2}, 0.5) is the string 1 2 with cost 0.5, and {} gives the empty
// string.
template <class W>
W Gallic(std::vector<int> labels, float cost) {
  return W(typename W::StringW(labels.begin(), labels.end()), cost);
}

// Copies the bytes instead of casting the pointer, which would break aliasing rules; the result is
// what hashes and Write are compared against, and it lets a NaN be checked, since NaN never equals
// itself.
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// One is the empty string at cost 0; Zero and NoWeight are told apart by their strings' first
// labels, -1 and -2.
TEST(GallicWeightTest, Constants) {
  const LeftGallicWeight& one = LeftGallicWeight::One();
  EXPECT_EQ(one.Value1().Size(), 0u);
  EXPECT_EQ(one.Value2().Value(), 0.0F);
  const LeftGallicWeight& zero = LeftGallicWeight::Zero();
  EXPECT_EQ(zero.Value1().FirstLabel(), -1);
  EXPECT_EQ(zero.Value2().Value(), kInf);
  const LeftGallicWeight& bad = LeftGallicWeight::NoWeight();
  EXPECT_EQ(bad.Value1().FirstLabel(), -2);
  // Checked by bits because a NaN cost compares unequal even to itself.
  EXPECT_EQ(FloatBits(bad.Value2().Value()), 0x7fc00000u);
  EXPECT_FALSE(bad.Member());
  EXPECT_TRUE(zero.Member());
  // Either component alone can make a weight a non-member.
  EXPECT_FALSE(Gallic<LeftGallicWeight>({1}, -kInf).Member());
  // The -2 first label that marks NoWeight's string (see above) makes a weight a non-member even
  // with a finite cost.
  EXPECT_FALSE(Gallic<LeftGallicWeight>({-2}, 1).Member());
}

// Right strings sum to their longest common suffix, {1, 2} and {3, 2} giving {2}, and tropical
// costs sum to the minimum, here 0.25.
TEST(GallicWeightTest, Plus) {
  EXPECT_EQ(Plus(Gallic<RightGallicWeight>({1, 2}, 0.5),
                 Gallic<RightGallicWeight>({3, 2}, 0.25)),
            Gallic<RightGallicWeight>({2}, 0.25));
  const RestrictGallicWeight w = Gallic<RestrictGallicWeight>({4, 5}, 1.5);
  // Zero leaves a restricted weight unchanged on either side of Plus.
  EXPECT_EQ(Plus(RestrictGallicWeight::Zero(), w), w);
  EXPECT_EQ(Plus(w, RestrictGallicWeight::Zero()), w);
  EXPECT_EQ(Plus(RightGallicWeight::Zero(), Gallic<RightGallicWeight>({4}, 2)),
            Gallic<RightGallicWeight>({4}, 2));
  // -infinity makes the cost NaN whatever the other argument.
  const RightGallicWeight sum = Plus(Gallic<RightGallicWeight>({1}, -kInf),
                                     Gallic<RightGallicWeight>({1}, 3));
  // EXPECT_EQ cannot match a NaN, hence isnan.
  EXPECT_TRUE(std::isnan(sum.Value2().Value()));
  EXPECT_FALSE(sum.Member());
}

// Restricted strings must be equal to be summed; here the sum logs an ERROR instead of aborting
// because the flag is cleared.
TEST(GallicWeightTest, RestrictedPlusOfUnequalStrings) {
  const bool fatal = FLAGS_fst_error_fatal;
  FLAGS_fst_error_fatal = false;
  CaptureStderr();
  const RestrictGallicWeight sum = Plus(Gallic<RestrictGallicWeight>({3, 4}, 1),
                                        Gallic<RestrictGallicWeight>({3}, 0.5));
  const std::string log = GetCapturedStderr();
  // Restored right after the capture so that later tests see the flag as it was.
  FLAGS_fst_error_fatal = fatal;
  EXPECT_EQ(log,
            "ERROR: StringWeight::Plus: unequal arguments (non-functional "
            "FST?) w1 = 3_4 w2 = 3\n");
  // The string becomes the -2 NoWeight marker while the cost is still the tropical minimum, 0.5.
  EXPECT_EQ(sum.Value1().FirstLabel(), -2);
  EXPECT_EQ(sum.Value2().Value(), 0.5F);
  EXPECT_FALSE(sum.Member());
}

// Times concatenates strings and adds costs: {1} then {2, 3} gives {1, 2, 3}, and 0.5 + 1 = 1.5.
TEST(GallicWeightTest, TimesAndDivide) {
  EXPECT_EQ(Times(Gallic<LeftGallicWeight>({1}, 0.5),
                  Gallic<LeftGallicWeight>({2, 3}, 1)),
            Gallic<LeftGallicWeight>({1, 2, 3}, 1.5));
  // Zero absorbs any factor.
  EXPECT_EQ(Times(LeftGallicWeight::Zero(), Gallic<LeftGallicWeight>({2}, 1)),
            LeftGallicWeight::Zero());
  // Left division takes the prefix {5} off {5, 6} and subtracts costs: 3 - 1 = 2.
  EXPECT_EQ(Divide(Gallic<LeftGallicWeight>({5, 6}, 3),
                   Gallic<LeftGallicWeight>({5}, 1), DIVIDE_LEFT),
            Gallic<LeftGallicWeight>({6}, 2));
  // Dividing by Zero yields no member; its string is the string type's NoWeight.
  const LeftGallicWeight by_zero = Divide(
      Gallic<LeftGallicWeight>({5}, 3), LeftGallicWeight::Zero(), DIVIDE_LEFT);
  EXPECT_FALSE(by_zero.Member());
  EXPECT_EQ(by_zero.Value1(), LeftGallicWeight::StringW::NoWeight());
}

TEST(GallicWeightTest, QuantizeRoundsTheCostOnly) {
  // At step 1/1024, 0.3 is 307.2 steps and rounds to 307, so the cost becomes 307/1024 and the
  // labels stay 7 8.
  const LeftGallicWeight q =
      Gallic<LeftGallicWeight>({7, 8}, 0.3F).Quantize(1.0F / 1024);
  EXPECT_EQ(q, Gallic<LeftGallicWeight>({7, 8}, 307.0F / 1024));
  // Zero's infinite cost quantizes to itself.
  EXPECT_EQ(LeftGallicWeight::Zero().Quantize(1.0F / 1024),
            LeftGallicWeight::Zero());
  const QuantizeMapper<LeftGallicArc> mapper(1.0F / 1024);
  // The mapper changes only the weight: labels and kNoStateId pass through unchanged.
  const LeftGallicArc arc = mapper(
      LeftGallicArc(3, 3, Gallic<LeftGallicWeight>({7}, 0.3F), kNoStateId));
  EXPECT_EQ(arc.ilabel, 3);
  EXPECT_EQ(arc.olabel, 3);
  EXPECT_EQ(arc.nextstate, kNoStateId);
  EXPECT_EQ(arc.weight, Gallic<LeftGallicWeight>({7}, 307.0F / 1024));
}

TEST(GallicWeightTest, ReverseGivesTheRightWeight) {
  // Reversing flips the label order and turns the left string type into the right one; both
  // static_asserts check the types at compile time.
  const auto r = Gallic<LeftGallicWeight>({1, 2, 3}, 2).Reverse();
  static_assert(std::is_same<decltype(r), const RightGallicWeight>::value,
                "the reverse of a left Gallic weight is a right one");
  EXPECT_EQ(r, Gallic<RightGallicWeight>({3, 2, 1}, 2));
  static_assert(
      std::is_same<ReverseLeftGallicArc::Weight, RightGallicWeight>::value,
      "the reverse Gallic arc carries right strings");
}

// The type names of Gallic weights and arcs, and of reverse arcs.
TEST(GallicWeightTest, Names) {
  EXPECT_EQ(LeftGallicArc::Type(), "gallic_standard");
  EXPECT_EQ(RightGallicWeight::Type(), "right_string_X_tropical");
  EXPECT_EQ(StdReverseArc::Type(), "reverse_standard");
  EXPECT_EQ(ReverseLeftGallicArc::Type(), "reverse_gallic_standard");
}

TEST(GallicWeightTest, HashAndNearlyEqual) {
  // One (empty string, cost 0) hashes to 0.
  EXPECT_EQ(LeftGallicWeight::One().Hash(), 0u);
  // The string hash (all ones) rotated by 5, xor +infinity's bits.
  EXPECT_EQ(LeftGallicWeight::Zero().Hash(), 0xFFFFFFFFu ^ 0x7f800000u);
  // The string {2, 1} contributes 7 before the shift by 5, xored with the cost's bits.
  EXPECT_EQ(Gallic<LeftGallicWeight>({2, 1}, 1).Hash(),
            (7u << 5) ^ FloatBits(1.0F));
  // The cost hashes by its bit pattern, so 0 and -0 differ.
  EXPECT_NE(Gallic<LeftGallicWeight>({}, 0.0F).Hash(),
            Gallic<LeftGallicWeight>({}, -0.0F).Hash());
  // The costs differ by 0.0005, within delta 0.001, and the strings are equal.
  EXPECT_TRUE(NearlyEqual(Gallic<LeftGallicWeight>({2}, 1),
                          Gallic<LeftGallicWeight>({2}, 1.0005F), 0.001F));
  // Different labels are never nearly equal, whatever the costs.
  EXPECT_FALSE(NearlyEqual(Gallic<LeftGallicWeight>({2}, 1),
                           Gallic<LeftGallicWeight>({3}, 1), 0.001F));
  // A cost difference of 0.01 exceeds the delta of 0.001.
  EXPECT_FALSE(NearlyEqual(Gallic<LeftGallicWeight>({2}, 1),
                           Gallic<LeftGallicWeight>({2}, 1.01F), 0.001F));
}

TEST(GallicWeightTest, BinaryForm) {
  // Each weight is written as its label count, its labels and its cost's bits, each four bytes:
  // {3, 4} with 0.5 gives 2, 3, 4, bits, and the empty string with 2 gives 0, bits.
  std::ostringstream out;
  Gallic<LeftGallicWeight>({3, 4}, 0.5).Write(out);
  Gallic<LeftGallicWeight>({}, 2).Write(out);
  const std::vector<int32_t> words = {2, 3,
                                      4, static_cast<int32_t>(FloatBits(0.5F)),
                                      0, static_cast<int32_t>(FloatBits(2))};
  std::string expected(words.size() * 4, '\0');
  // Copying the int32 words gives host byte order, the same order Write produced on this machine.
  std::memcpy(&expected[0], words.data(), expected.size());
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace nlp_fst
