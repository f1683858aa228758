// The low-order compactor: half-precision weights, one-byte labels, the
// reserved final element and the compatibility test.

#include "nlp/fst/lib/low_order_compactor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compact_fst_test_util.h"
#include "nlp/fst/lib/low_order_compact_fst.h"

namespace nlp_fst {
namespace {

using ::nlp_fst::compact_testing::MakeFst;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Copies the bits with memcpy, so a chosen pattern such as a particular NaN can be built without
// breaking aliasing rules.
float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// The tests compare bit patterns instead of values, so -0.0 is told apart from 0.0 and a NaN can
// be checked exactly.
uint32_t BitsOfFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

TEST(LowOrderCompactorTest, TypeAndElementSize) {
  EXPECT_EQ(StdLowOrderCompactor::Type(), "low_order_1124");
  // The 8 bytes are the widths the other tests reach: a 16-bit weight pattern, two labels of at
  // most 255 and a destination of up to 0xFFFFFFFF.
  EXPECT_EQ(sizeof(StdLowOrderCompactor::Element), 8u);
  EXPECT_EQ(StdCompactLowOrderFst().Type(), "compact_low_order_1124");
  EXPECT_EQ(StdCompactLowOrderShrunkArrayFst().Type(),
            "compact_low_order_1124_shrunk_array");
  // Each kMaxValue is the all-ones value of its unsigned type.
  EXPECT_EQ(internal::Unsigned<uint8_t>::kMaxValue, 255);
  EXPECT_EQ(internal::Unsigned<uint16_t>::kMaxValue, 65535);
  EXPECT_EQ(internal::Unsigned<uint32_t>::kMaxValue, 4294967295u);
}

// Weights are cut to binary16 toward zero; the stored bits and what reads
// back.
TEST(LowOrderCompactorTest, WeightsKeepHalfPrecision) {
  struct Case {
    float weight;
    uint16_t bits;
    float read_back;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Cutting toward zero differs from rounding to nearest. 1.00097 is 0.993 of a half-precision
  // step above 1, yet it stays 0x3C00. 3e-08 is 0.503 of 2^-24 and still becomes 0. For 0.1 = 1.6
  // × 2^-4, the fraction 0.6 × 1024 = 614.4 is cut to 614 (0x266), which reads back as
  // 0.0999755859375. 65535.9 stops at the largest finite value, 65504, while 65536 becomes
  // infinity.
  const Case cases[] = {
      {1.0F, 0x3C00, 1.0F},         {0.1F, 0x2E66, 0.0999755859375F},
      {1.00097F, 0x3C00, 1.0F},     {-2.5F, 0xC100, -2.5F},
      {-0.0F, 0x8000, -0.0F},       {0.0F, 0x0000, 0.0F},
      {65535.9F, 0x7BFF, 65504.0F}, {65536.0F, 0x7C00, inf},
      {1e6F, 0x7C00, inf},          {inf, 0x7C00, inf},
      {0x1p-24F, 0x0001, 0x1p-24F}, {6e-08F, 0x0001, 0x1p-24F},
      {3e-08F, 0x0000, 0.0F},       {1e-08F, 0x0000, 0.0F},
  };
  const StdLowOrderCompactor compactor;
  for (const Case& c : cases) {
    // Names the failing weight in any failure message from this loop.
    SCOPED_TRACE(c.weight);
    const StdLowOrderCompactor::Element element =
        compactor.Compact(0, StdArc(1, 2, c.weight, 3));
    EXPECT_EQ(element.weight, c.bits);
    const StdArc arc = compactor.Expand(0, element);
    // Compares bits, so the case -0.0 fails if the sign is lost.
    EXPECT_EQ(BitsOfFloat(arc.weight.Value()), BitsOfFloat(c.read_back));
    EXPECT_EQ(arc.ilabel, 1);
    EXPECT_EQ(arc.olabel, 2);
    EXPECT_EQ(arc.nextstate, 3);
  }
  // NaNs keep their top fraction bits, or become infinity.
  EXPECT_EQ(
      compactor.Compact(0, StdArc(1, 1, FloatFromBits(0x7FC00000), 0)).weight,
      0x7E00);
  // 0x7FC00000 keeps its top fraction bit, 0x400000 >> 13 = 0x200, giving 0x7E00, which still
  // reads back as NaN.
  EXPECT_TRUE(std::isnan(
      compactor
          .Expand(0, compactor.Compact(
                         0, StdArc(1, 1, FloatFromBits(0x7FC00000), 0)))
          .weight.Value()));
  // The only fraction bit set lies below the 10 bits that are kept, so the cut leaves the infinity
  // pattern.
  EXPECT_EQ(
      compactor.Compact(0, StdArc(1, 1, FloatFromBits(0x7F800001), 0)).weight,
      0x7C00);
}

TEST(LowOrderCompactorTest, FinalElement) {
  const StdLowOrderCompactor compactor;
  const StdLowOrderCompactor::Element element = compactor.Compact(
      0, StdArc(kNoLabel, kNoLabel, TropicalWeight::One(), kNoStateId));
  // TropicalWeight::One() is 0.0, so the final element's weight bits are 0.
  EXPECT_EQ(element.weight, 0);
  // Input label 255 is reserved for final elements, which is why Compatible rejects a real arc
  // with input label 255.
  EXPECT_EQ(element.ilabel, 255);
  EXPECT_EQ(element.olabel, 255);
  EXPECT_EQ(element.nextstate, 0xFFFFFFFFu);
  // Only the input label marks a final element.
  StdLowOrderCompactor::Element odd = element;
  odd.olabel = 3;
  odd.nextstate = 7;
  odd.weight = 0x3C00;
  // Output label and destination are ignored on expansion, but the weight is still read back as
  // the final weight, 1.0.
  const StdArc arc = compactor.Expand(0, odd);
  EXPECT_EQ(arc.ilabel, kNoLabel);
  EXPECT_EQ(arc.olabel, kNoLabel);
  EXPECT_EQ(arc.nextstate, kNoStateId);
  EXPECT_EQ(arc.weight, TropicalWeight(1.0F));
}

TEST(LowOrderCompactorTest, LabelsAndDestinationsAtTheirLimits) {
  const StdLowOrderCompactor compactor;
  // 254 is the largest usable input label, and 2147483647 the largest non-negative destination.
  const StdArc arc = compactor.Expand(
      0, compactor.Compact(0, StdArc(254, 0, 0.0F, 2147483647)));
  EXPECT_EQ(arc.ilabel, 254);
  EXPECT_EQ(arc.olabel, 0);
  EXPECT_EQ(arc.nextstate, 2147483647);
  EXPECT_TRUE(compactor.Compatible(
      MakeFst<StdArc>(2, 0, {{0, 254, 0, 0, 1}, {1, 0, 254, 0, 0}})));
}

TEST(LowOrderCompactorTest, CompatibleReportsTheFirstMisfit) {
  struct Case {
    VectorFst<StdArc> fst;
    bool compatible;
    const char* log;
  };
  // In the third case, output label 256 on the first arc is the only line logged. The second arc's
  // input label 300 is never reported, so checking stops at the first misfit. Weights outside
  // ±65504 or below 2^-24 only warn and leave the FST compatible.
  const Case cases[] = {
      {MakeFst<StdArc>(2, 0, {{0, 1, 1, 0, 1}, {1, 255, 1, 0, 0}}), false,
       "ERROR: Incompatible input label 255 on arc from state 1 to state 0\n"},
      {MakeFst<StdArc>(2, 0, {{0, -1, 1, 0, 1}}), false,
       "ERROR: Incompatible input label -1 on arc from state 0 to state 1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 1, 256, 0, 1}, {0, 300, 1, 0, 1}}), false,
       "ERROR: Incompatible output label 256 on arc from state 0 to state "
       "1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 1, 1, 1e6, 1}}), true,
       "WARNING: Problematic weight 1e+06 on arc from state 0 to state 1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 1, 1, -70000, 1}}), true,
       "WARNING: Problematic weight -70000 on arc from state 0 to state 1\n"},
      {MakeFst<StdArc>(2, 0, {{0, 1, 1, 3e-08F, 1}}), true,
       "WARNING: Problematic weight 3e-08 on arc from state 0 to state 1\n"},
      // 2^-24, zero, infinity and final weights draw nothing.
      {MakeFst<StdArc>(2, 0,
                       {{0, 1, 1, 0x1p-24F, 1},
                        {0, 1, 1, 0, 1},
                        {0, 1, 1, std::numeric_limits<float>::infinity(), 1}},
                       {{1, 1e9}}),
       true, ""},
  };
  const StdLowOrderCompactor compactor;
  for (const Case& c : cases) {
    // Each case's log is compared whole, so the exact wording and the trailing newline matter.
    CaptureStderr();
    EXPECT_EQ(compactor.Compatible(c.fst), c.compatible);
    EXPECT_EQ(GetCapturedStderr(), c.log);
  }
}

// Compacting what does not fit is a broken invariant of the caller, which
// Compatible is there to prevent.
TEST(LowOrderCompactorTest, CompactEndsTheProcessOnMisfits) {
  const StdLowOrderCompactor compactor;
  // A destination of -2 is outside the unsigned destination range.
  EXPECT_DEATH(compactor.Compact(0, StdArc(1, 1, 0.0F, -2)),
               "Check failed: internal::Unsigned<CompactStateId>::"
               "IsInRange\\(arc.nextstate\\)");
  // 255 fails IsInRange even though it fits a byte, because it is the final marker.
  EXPECT_DEATH(compactor.Compact(0, StdArc(255, 1, 0.0F, 1)),
               "Check failed: internal::Unsigned<CompactILabel>::"
               "IsInRange\\(arc.ilabel\\)");
  // An element marked final by its input label must also carry kNoLabel as its output label.
  EXPECT_DEATH(compactor.Compact(0, StdArc(kNoLabel, 4, 0.0F, kNoStateId)),
               "Check failed: kNoLabel==arc.olabel -1==4");
}

// Weights outside the binary16 range convert, with warnings, and read back
// cut: 1e6 becomes Zero (infinity), an arc still present.
TEST(LowOrderCompactorTest, ConversionKeepsArcsWithCutWeights) {
  const VectorFst<StdArc> source = MakeFst<StdArc>(
      2, 0, {{0, 1, 1, 1e6, 1}, {0, 2, 2, 0.1F, 1}}, {{1, 65535.9F}});
  CaptureStderr();
  // Building the compact FST from source emits the same warnings as Compatible.
  const StdCompactLowOrderShrunkArrayFst compact(source);
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("Problematic weight 1e+06"));
  // A warning does not set the error property, and the conversion keeps both arcs.
  ASSERT_FALSE(compact.Properties(kError, false));
  ASSERT_EQ(compact.NumArcs(0), 2u);
  ArcIterator<Fst<StdArc>> aiter(compact, 0);
  EXPECT_EQ(aiter.Value().weight, TropicalWeight::Zero());
  aiter.Next();
  EXPECT_EQ(aiter.Value().weight, TropicalWeight(0.0999755859375F));
  // The final weight 65535.9 is cut to 65504, the largest finite half-precision value, not to
  // infinity.
  EXPECT_EQ(compact.Final(1), TropicalWeight(65504.0F));
}

}  // namespace
}  // namespace nlp_fst
