/*
 * Tests the output-stage pieces. CompressorFastLog is checked against logf.
 * DynamicRangeCompression is checked for its algorithm names and clipping, its linear map, and its
 * adaptive knee, envelope, release and NaN handling. ToInt16 is checked for truncation and
 * saturation, and the low-shelf equaliser for its steady-state gain at DC and at half the sampling
 * rate.
 */
#include <cmath>
#include <limits>

#include "gtest/gtest.h"
#include "speech/tavo/engine/dsp/core/dynamic_range_compression.h"
#include "speech/tavo/engine/dsp/core/low_shelf_equalizer.h"

namespace speech {
namespace tavo {
namespace {

TEST(CompressorFastLogTest, ExactAtPowersOfTwoCloseElsewhere) {
  for (float a : {0.25f, 1.0f, 2.0f, 1024.0f}) {
    EXPECT_NEAR(CompressorFastLog(a), logf(a), 1e-5) << a;
  }
  // Arguments grow by a factor of 1.37 from 0.03 to under 40000. Between powers of two the error
  // may reach 0.01.
  for (float a = 0.03f; a < 40000; a *= 1.37f) {
    EXPECT_NEAR(CompressorFastLog(a), logf(a), 0.01) << a;
  }
}

TEST(DynamicRangeCompressionTest, NamesAndClipping) {
  DynamicRangeCompression c;
  EXPECT_EQ(c.algorithm(), DynamicRangeCompression::kNone);
  EXPECT_TRUE(c.Initialize("non", 1, 16000));
  // Even after "non" is accepted, samples are clipped to ±32767. Values inside that range pass
  // unchanged.
  EXPECT_EQ(c.Apply(40000), 32767);
  EXPECT_EQ(c.Apply(-40000), -32767);
  EXPECT_EQ(c.Apply(123.5f), 123.5f);
  // "Adaptive" with a capital is refused. Initialize returns false and leaves clipping only in
  // place.
  EXPECT_FALSE(c.Initialize("Adaptive", 1, 16000));
  EXPECT_EQ(c.algorithm(), DynamicRangeCompression::kClipOnly);
  EXPECT_EQ(c.Apply(40000), 32767);
  EXPECT_EQ(c.Apply(-5), -5);
}

TEST(DynamicRangeCompressionTest, LinearMap) {
  DynamicRangeCompression c;
  ASSERT_TRUE(c.Initialize("linear", 1, 16000));
  const struct {
    float in, out;
  } cases[] = {{0, 0},         {16384, 16384},   {-16000, -16000},
               {29490, 26214}, {-29490, -26214}, {65534, 32767},
               {1e9f, 32767},  {-70000, -32767}, {22937, 21299}};
  // Each pair is an expected output within 1. Inputs up to 16384 pass unchanged, larger ones are
  // compressed, and from 65534 up the output saturates at ±32767.
  for (const auto& t : cases) EXPECT_NEAR(c.Apply(t.in), t.out, 1) << t.in;
}

TEST(DynamicRangeCompressionTest, AdaptiveKneeAndEnvelope) {
  const struct {
    float gain, knee;
  } knees[] = {{0.5f, -8}, {1, -8}, {3, -8.5f}, {3.5f, -8.75f}, {9, -10}};
  for (const auto& k : knees) {
    DynamicRangeCompression c;
    ASSERT_TRUE(c.Initialize("adaptive", k.gain, 16000));
    EXPECT_FLOAT_EQ(c.adaptive().knee(), k.knee) << k.gain;
    // The threshold is full scale lowered by the knee in dB, turned into a natural-log amplitude
    // with knee·ln 10/20.
    EXPECT_NEAR(c.adaptive().threshold(), logf(32767) + k.knee * logf(10) / 20,
                1e-4);
  }
  DynamicRangeCompression c;
  ASSERT_TRUE(c.Initialize("adaptive", 1, 16000));
  // Silence keeps the output at exactly 0.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(c.Apply(0), 0);
  // A full-scale square wave: the envelope settles at the 7:1 target.
  float y = 0;
  // 1600 samples at 16 kHz are a tenth of a second of full-scale input.
  for (int i = 0; i < 1600; ++i) y = c.Apply(i % 2 ? 32767 : -32767);
  const float target =
      -0.85714287f * (CompressorFastLog(32767) - c.adaptive().threshold());
  EXPECT_NEAR(c.adaptive().envelope(), target, 1e-3);
  EXPECT_NEAR(c.adaptive().gain(), expf(target), 0.01);
  EXPECT_LT(std::fabs(y), 32767 * 0.5f);
  // Silence again: the gain recovers with the release.
  for (int i = 0; i < 16000; ++i) c.Apply(0);
  EXPECT_NEAR(c.adaptive().gain(), 1.0f, 0.01);
  // A NaN sample keeps the state finite.
  c.Apply(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isfinite(c.adaptive().gain()));
}

TEST(ToInt16Test, TruncatesTowardZero) {
  EXPECT_EQ(ToInt16(1.9f), 1);
  EXPECT_EQ(ToInt16(-1.9f), -1);
  EXPECT_EQ(ToInt16(1e9f), 32767);
  EXPECT_EQ(ToInt16(-1e9f), -32767);
  // NaN converts to 0. Values beyond the range saturate at ±32767, not −32768.
  EXPECT_EQ(ToInt16(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Steady-state gain of the equaliser for a sinusoid of w radians per sample.
double EqualizerGain(float fs, double w) {
  dsp::LowShelfEqualizer eq;
  eq.Initialize(fs);
  double peak = 0;
  // Only the peak after sample 10000 is counted, so the start-up transient is skipped. w = 0 feeds
  // a constant and w = π feeds alternating ±1.
  for (int i = 0; i < 20000; ++i) {
    const float y = eq.Process(static_cast<float>(std::cos(w * i)));
    if (i > 10000) peak = std::max(peak, std::fabs(static_cast<double>(y)));
  }
  return peak;
}

TEST(LowShelfEqualizerTest, GainsAtDcAndNyquist) {
  for (float fs : {16000.0f, 22050.0f}) {
    // The two rates put the corner at different radians per sample, yet both are expected to give
    // the same gains at DC and at π.
    EXPECT_NEAR(EqualizerGain(fs, 0), 1.3815, 1e-3) << fs;
    EXPECT_NEAR(EqualizerGain(fs, M_PI), 5.5, 1e-3) << fs;
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
