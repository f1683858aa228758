#include "codec/half_float.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gtest/gtest.h"

namespace speech {
namespace {

uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof(f));
  return f;
}

bool IsNaNPattern(uint16_t h) { return (h & 0x7C00) == 0x7C00 && (h & 0x3FF); }

TEST(Binary16Test, EveryNonNaNPatternSurvivesARoundTrip) {
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const uint16_t half = static_cast<uint16_t>(h);
    const float f = Binary16::ToFloat(half);
    if (IsNaNPattern(half)) {
      EXPECT_TRUE(std::isnan(f)) << std::hex << h;
      continue;
    }
    ASSERT_EQ(Binary16::FromFloat(f), half) << std::hex << h;
    // Exact: for finite halves the value is fraction times a power of two.
    const int exponent = (h >> 10) & 0x1F;
    if (exponent != 31) {
      const double magnitude =
          exponent == 0 ? std::ldexp(static_cast<double>(h & 0x3FF), -24)
                        : std::ldexp(static_cast<double>((h & 0x3FF) | 0x400),
                                     exponent - 25);
      ASSERT_EQ(static_cast<double>(f), (h & 0x8000) ? -magnitude : magnitude)
          << std::hex << h;
    }
  }
}

TEST(Binary16Test, FromFloatTruncates) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    uint16_t half;
  };
  const Case cases[] = {
      {65504.0f, 0x7bff},
      {65535.9f, 0x7bff},  // No rounding up into infinity.
      {65536.0f, 0x7c00},
      {-1e9f, 0xfc00},
      {1.0f, 0x3c00},
      {1.0f + 0x1p-10f, 0x3c01},
      {1.00097f, 0x3c00},  // Just below 1 + 2^-10.
      {0.3f, 0x34cc},      // 0.2998046875, not the nearest 0.300048828125.
      {-2.0f, 0xc000},
      {0x1p-14f, 0x0400},
      {0x1p-24f, 0x0001},
      {0x1.fp-24f, 0x0001},  // Subnormal bits shifted out are dropped.
      {0x1p-25f, 0x0000},
      {-0x1p-25f, 0x8000},
      {0x1p-140f, 0x0000},  // A float subnormal.
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {inf, 0x7c00},
      {-inf, 0xfc00},
      {std::numeric_limits<float>::max(), 0x7c00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Binary16::FromFloat(c.value), c.half) << c.value;
  }
}

TEST(Binary16Test, NaNs) {
  // A NaN keeps the top 10 bits of its fraction and its sign.
  EXPECT_EQ(Binary16::FromFloat(FromBits(0x7FC00000)), 0x7E00);
  EXPECT_EQ(Binary16::FromFloat(FromBits(0xFFC02000)), 0xFE01);
  // With none of them set it becomes infinity.
  EXPECT_EQ(Binary16::FromFloat(FromBits(0x7F800001)), 0x7C00);
  EXPECT_EQ(Bits(Binary16::ToFloat(0x7E01)), 0x7FC02000u);
  EXPECT_TRUE(std::isnan(Binary16::ToFloat(0xFC01)));
}

TEST(Binary16Test, Constants) {
  EXPECT_EQ(Binary16::ToFloat(0x0001), Binary16::kMinimumPositiveDenormalValue);
  EXPECT_EQ(Binary16::ToFloat(0x0400), Binary16::kMinimumPositiveNormalValue);
  EXPECT_EQ(Binary16::ToFloat(0x7bff), Binary16::kMaximumFiniteValue);
  EXPECT_EQ(Binary16::kMinimumPositiveDenormalValue, std::ldexp(1.0f, -24));
  EXPECT_EQ(Binary16::ToFloat(0x7c00), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Bits(Binary16::ToFloat(0x8000)), 0x80000000u);
}

TEST(Binary16Test, HalfRepresentableFloatsRoundTrip) {
  // Every float that is a half value comes back unchanged: walk the float
  // patterns whose low 13 fraction bits are zero across the half range.
  for (uint32_t e = 103; e <= 142; ++e) {
    for (uint32_t top = 0; top < 1024; ++top) {
      const float f = FromBits((e << 23) | (top << 13));
      const float back = Binary16::ToFloat(Binary16::FromFloat(f));
      if (e >= 113) {
        ASSERT_EQ(back, f) << f;
      } else {
        // Below 2^-14 only multiples of 2^-24 are halves; others truncate.
        const float truncated = std::ldexp(std::floor(std::ldexp(f, 24)), -24);
        ASSERT_EQ(back, truncated) << f;
      }
    }
  }
}

}  // namespace
}  // namespace speech
