/*
 * Checks the tropical and log weights against exact expectations: bit patterns of the
 * distinguished values, membership and equality at the edges, a table of semiring results over
 * infinities and NaN, Quantize rounding, NearlyEqual and NaturalLess, cached type names, and the
 * arc layout. Results are compared by value, and NaN results by bit pattern, because NaN never
 * equals itself.
 */
#include "nlp/fst/lib/float_weight.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc.h"

namespace nlp_fst {
namespace {

using W = TropicalWeight;

constexpr float kInf = std::numeric_limits<float>::infinity();

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

uint64_t Bits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  return bits;
}

// A weight result compared bit for bit, so that NaN and signs are checked too.
void ExpectSameWeight(const W& expected, const W& actual) {
  // An expected NaN stands for NoWeight(): the result must carry the exact pattern the first test
  // pins for NoWeight(), so a NaN of another sign or payload fails.
  if (std::isnan(expected.Value())) {
    EXPECT_EQ(Bits(actual.Value()), 0x7FC00000u) << actual.Value();
  } else {
    EXPECT_EQ(expected.Value(), actual.Value());
  }
}

TEST(FloatWeightTest, DistinguishedValuesHaveTheirBitPatterns) {
  EXPECT_EQ(Bits(W::Zero().Value()), 0x7F800000u);
  EXPECT_EQ(Bits(W::One().Value()), 0x00000000u);
  EXPECT_EQ(Bits(W::NoWeight().Value()), 0x7FC00000u);
  EXPECT_EQ(Bits(FloatLimits<float>::PosInfinity()), 0x7F800000u);
  EXPECT_EQ(Bits(FloatLimits<float>::NegInfinity()), 0xFF800000u);
  EXPECT_EQ(Bits(FloatLimits<float>::NumberBad()), 0x7FC00000u);
  EXPECT_EQ(Bits(FloatLimits<double>::PosInfinity()), 0x7FF0000000000000u);
  EXPECT_EQ(Bits(LogWeight::Zero().Value()), 0x7F800000u);
  EXPECT_EQ(Bits(Log64Weight::Zero().Value()), 0x7FF0000000000000u);
  EXPECT_EQ(Bits(Log64Weight::One().Value()), 0u);
}

TEST(FloatWeightTest, MembershipAndEquality) {
  EXPECT_TRUE(W::Zero().Member());
  EXPECT_TRUE(W::One().Member());
  EXPECT_TRUE(W(-3.5F).Member());
  EXPECT_FALSE(W(-kInf).Member());
  EXPECT_FALSE(W::NoWeight().Member());
  // A negated NaN is still NaN, so it fails the isnan test whatever its sign.
  EXPECT_FALSE(W(-std::numeric_limits<float>::quiet_NaN()).Member());

  // NoWeight() is NaN, so equality with itself is false and != is true.
  EXPECT_FALSE(W::NoWeight() == W::NoWeight());
  EXPECT_TRUE(W::NoWeight() != W::NoWeight());
  EXPECT_TRUE(W(-0.0F) == W::One());
  EXPECT_TRUE(W::Zero() == W(kInf));
  EXPECT_TRUE(LogWeight(-0.0F) == LogWeight::One());
  // Log64 values are compared as doubles, so a difference of 1e-12 keeps them unequal.
  EXPECT_FALSE(Log64Weight(1.0) == Log64Weight(1.0 + 1e-12));
}

// Plus, Times and Divide over the edge values.
TEST(FloatWeightTest, SemiringOperationsTable) {
  enum Op { kPlus, kTimes, kDivide };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Op op;
    float a;
    float b;
    float expected;  // NaN means NoWeight().
  };
  // Times(-inf, +inf) gives NoWeight() because -inf fails Member() before the +infinity shortcut
  // that would return w2. Divide(3, +inf) is NoWeight() because the divisor is Zero(), while
  // Divide(+inf, 3) stays +inf.
  const Case cases[] = {
      {kPlus, 2, 5, 2},
      {kPlus, 5, 2, 2},
      {kPlus, kInf, 7, 7},
      {kPlus, 7, kInf, 7},
      {kPlus, kInf, kInf, kInf},
      {kPlus, nan, 7, nan},
      {kPlus, 7, nan, nan},
      {kPlus, -kInf, 7, nan},
      {kTimes, kInf, 3, kInf},
      {kTimes, 3, kInf, kInf},
      {kTimes, 0, 3, 3},
      {kTimes, 1, -1, 0},
      {kTimes, -2.5F, -2.5F, -5},
      {kTimes, -kInf, kInf, nan},  // The member test comes first.
      {kTimes, kInf, -kInf, nan},
      {kTimes, nan, 0, nan},
      {kDivide, 4, 0, 4},
      {kDivide, 0, 3, -3},
      {kDivide, kInf, 3, kInf},
      {kDivide, 3, kInf, nan},
      {kDivide, kInf, kInf, nan},
      {kDivide, nan, 1, nan},
      {kDivide, 1, -kInf, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "op " << c.op << " (" << c.a << ", " << c.b << ")");
    W result;
    switch (c.op) {
      case kPlus:
        result = Plus(W(c.a), W(c.b));
        break;
      case kTimes:
        result = Times(W(c.a), W(c.b));
        break;
      case kDivide:
        // The tropical Divide ignores DIVIDE_LEFT; any division type gives the same w1 - w2.
        result = Divide(W(c.a), W(c.b), DIVIDE_LEFT);
        break;
    }
    ExpectSameWeight(W(c.expected), result);
  }
}

TEST(FloatWeightTest, QuantizeRoundsToMultiplesAndPassesNonFinite) {
  struct Case {
    float value;
    float delta;
    float expected;
  };
  // Quantize computes floor(v/delta + 0.5) * delta. For 1.25 this is floor(3.0) = 3, giving 1.5;
  // for -1.25 it is floor(-2.0) = -2, giving -1.0, so halves round upward; for 0.2 it is
  // floor(0.9) = 0, giving 0.
  const Case cases[] = {
      {1.3F, 0.5F, 1.5F},
      {1.25F, 0.5F, 1.5F},
      {-1.25F, 0.5F, -1.0F},
      {0.2F, 0.5F, 0.0F},
      {kInf, 0.5F, kInf},
      {-kInf, 0.5F, -kInf},
      {1.0F + 1.0F / 4096, kDelta, 1.0F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(W(c.value).Quantize(c.delta).Value(), c.expected) << c.value;
  }
  EXPECT_EQ(Bits(W::NoWeight().Quantize().Value()), 0x7FC00000u);
}

TEST(FloatWeightTest, NearlyEqualAndNaturalLess) {
  EXPECT_EQ(Bits(kDelta), 0x3A800000u);
  EXPECT_TRUE(NearlyEqual(W(1), W(1 + 1.0F / 2048)));
  EXPECT_FALSE(NearlyEqual(W(1), W(1.01F)));
  // +inf <= +inf + delta holds, so Zero() is nearly equal to itself; against 1, the test +inf <= 1
  // + delta fails.
  EXPECT_TRUE(NearlyEqual(W::Zero(), W::Zero()));
  EXPECT_FALSE(NearlyEqual(W::Zero(), W(1)));

  const NaturalLess<W> less;
  EXPECT_TRUE(less(W(1), W(2)));
  EXPECT_FALSE(less(W(2), W(1)));
  EXPECT_FALSE(less(W(3), W(3)));
  EXPECT_FALSE(less(W::Zero(), W::Zero()));
  // NaturalLess tests Plus(w1, w2) == w1 and w1 != w2; Plus(1e30, +inf) is 1e30, so a finite
  // member lies below Zero().
  EXPECT_TRUE(less(W(1e30F), W::Zero()));
  EXPECT_TRUE(less(W(-1e30F), W::Zero()));
  // Plus with a non-member yields NaN, which equals nothing, so both orders compare false.
  EXPECT_FALSE(less(W::NoWeight(), W(1)));
  EXPECT_FALSE(less(W(1), W::NoWeight()));
}

TEST(FloatWeightTest, TypeNamesAreCachedStrings) {
  EXPECT_EQ(TropicalWeight::Type(), "tropical");
  EXPECT_EQ(LogWeight::Type(), "log");
  EXPECT_EQ(Log64Weight::Type(), "log64");
  EXPECT_EQ(StdArc::Type(), "standard");
  EXPECT_EQ(LogArc::Type(), "log");
  EXPECT_EQ(Log64Arc::Type(), "log64");
  // Type() returns a function-local static, so repeated calls give the same object. The log arc
  // and the log weight must still have separate name objects, even though both read log.
  EXPECT_EQ(&StdArc::Type(), &StdArc::Type());
  EXPECT_EQ(&Log64Weight::Type(), &Log64Weight::Type());
  EXPECT_NE(&LogArc::Type(), &LogWeight::Type());
}

TEST(FloatWeightTest, ArcLayoutIsFourPackedFields) {
  EXPECT_EQ(sizeof(StdArc), 16u);
  EXPECT_EQ(sizeof(LogArc), 16u);
  EXPECT_EQ(sizeof(Log64Arc), 24u);
  // The constructor arguments are input label, output label, weight and next state, in that order.
  const StdArc arc(1, 2, 0.5F, 3);
  EXPECT_EQ(arc.ilabel, 1);
  EXPECT_EQ(arc.olabel, 2);
  EXPECT_EQ(arc.weight, W(0.5F));
  EXPECT_EQ(arc.nextstate, 3);
}

}  // namespace
}  // namespace nlp_fst
