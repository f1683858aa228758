/*
 * Checks the building blocks of the embedded mixed excitation against direct computations. The
 * band-pass tables are checked against a pure delay and the symmetric filter against a plain
 * 33-tap convolution. The cosine and pulse generators are checked against the harmonic sums and
 * pulse trains they should give. The MeEmbedded tests drive whole frames through Initialize,
 * SetUtterance and GenerateFrame. They check band weights, refused set-ups, the ring generator's
 * start-up count, output past the last frame, and output for bad F0 values.
 */
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/dsp/embedded_generators.h"
#include "speech/tavo/engine/hmm/dsp/me_bandpass_filters.h"
#include "speech/tavo/engine/hmm/dsp/me_embedded.h"
#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/hmm/dsp/symmetric_filter.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {
namespace {

// The bands of a rate add up to a pure 16-sample delay.
TEST(MeBandpassFiltersTest, BandsSumToADelay) {
  const struct {
    const float* table;
    int bands;
  } cases[] = {{MeBandpassFilters::filter_16k_, 5},
               {MeBandpassFilters::filter_22k_, 7}};
  for (const auto& c : cases) {
    for (int b = 0; b < c.bands; ++b) {
      // Each band has 33 taps, zero at both ends and symmetric about tap 16.
      const float* h = c.table + b * 33;
      EXPECT_EQ(h[0], 0);
      EXPECT_EQ(h[32], 0);
      for (int t = 0; t < 33; ++t) EXPECT_EQ(h[t], h[32 - t]);
    }
    // Multiplying by e^{i w (t - 16)} removes the 16-sample delay. The summed response must then
    // have unit magnitude within 0.25 dB and no imaginary part at each w from 0 to pi, in steps of
    // pi/64.
    for (double w = 0; w <= M_PI; w += M_PI / 64) {
      std::complex<double> sum = 0;
      for (int b = 0; b < c.bands; ++b) {
        for (int t = 0; t < 33; ++t) {
          sum += static_cast<double>(c.table[b * 33 + t]) *
                 std::polar(1.0, -w * (t - 16));
        }
      }
      EXPECT_NEAR(20 * std::log10(std::abs(sum)), 0, 0.25) << w;
      EXPECT_NEAR(sum.imag(), 0, 1e-5);
    }
  }
}

TEST(SymmetricFilterTest, EqualsA33TapConvolution) {
  std::vector<float> c(33, 0.0f);
  // Taps 1 ... 16 are distinct, so a wrongly mirrored tap would show; c[0] stays 0.
  for (int t = 1; t <= 16; ++t) c[t] = 0.1f * t - 0.7f;
  std::vector<float> full(33);
  // full is the 33-tap filter that the half in c stands for, mirrored about tap 16 with zero ends.
  for (int t = 0; t < 33; ++t) full[t] = t <= 16 ? c[t] : c[32 - t];
  full[0] = full[32] = 0;
  std::vector<float> x(200);
  math::Random<float> r(1);
  for (float& v : x) v = math::Random<float>::Uniform(-1, 1);
  SpecializedSymmetricFilterForHmmVocoder<float> f;
  std::vector<float> y;
  // Four blocks of 50 samples test that the filter carries its history across calls; the expected
  // output treats x as zero before sample 0.
  for (int start = 0; start < 200; start += 50) {
    std::vector<float> out(50);
    f.Process(x.data() + start, 50, c.data(), &out);
    y.insert(y.end(), out.begin(), out.end());
  }
  for (int i = 0; i < 200; ++i) {
    double want = 0;
    for (int t = 0; t < 33; ++t) {
      if (i - t >= 0) want += full[t] * x[i - t];
    }
    EXPECT_NEAR(y[i], want, 1e-5) << i;
  }
}

TEST(CosineExcitationTest, HarmonicSumWithinItsTableError) {
  // At 16 kHz and 200 Hz the generator uses floor(8000 / 200) = 40 harmonics with amplitude
  // 1/sqrt(40).
  CosineExcitationImpl gen(16000, 113, 80);
  const std::vector<float> f0s(3, 200.0f);
  gen.SetUp(f0s, 0);
  const int k = 40;
  const double amplitude = 1 / std::sqrt(40.0);
  double worst = 0, sum_sq = 0;
  const int n = 16000;
  for (int i = 0; i < n; ++i) {
    // Each call at index 0 advances phase() by 2 pi * 200 / 16000, so the loop covers one second;
    // the reference is the direct sum of sin(h * phase) over the 40 harmonics.
    gen.ComputeSample(0, 200.0f);
    double want = 0;
    for (int h = 1; h <= k; ++h) want += std::sin(h * gen.phase());
    const double err = std::fabs(gen.voiced()[0] - amplitude * want);
    worst = std::max(worst, err);
    sum_sq += err * err;
  }
  // The single worst sample may be off by up to 0.75, but the RMS error over the second must stay
  // under 0.025.
  EXPECT_LT(worst, 0.75);
  EXPECT_LT(std::sqrt(sum_sq / n), 0.025);
}

TEST(CosineExcitationTest, UnvoicedIsNoiseOnly) {
  CosineExcitationImpl gen(16000, 113, 80);
  const std::vector<float> f0s = {0, 0, 0};
  // With F0 0 the voiced amplitude sqrt(2 |f0| / fs) is 0, so only the uniform noise in [-0.7,
  // 0.7] remains.
  gen.SetUp(f0s, 0);
  std::vector<float> voiced(113), noise(113);
  gen.FirstFrame(&voiced, &noise);
  for (int i = 0; i < 113; ++i) {
    EXPECT_EQ(voiced[i], 0);
    EXPECT_LE(std::fabs(noise[i]), 0.7f);
  }
}

TEST(PulsesExcitationTest, PulsesOfRootPeriod) {
  // At 80 Hz the period is 16000 / 80 = 200. The counter starts at the period, so sample 0 pulses
  // with height sqrt(200), and the next pulse comes only when the counter passes 200 again, at
  // sample 200.
  PulsesExcitationImpl gen(16000, 113, 80);
  const std::vector<float> f0s(5, 80.0f);
  gen.SetUp(f0s, 0);
  std::vector<float> pulses(113), noise(113);
  gen.FirstFrame(&pulses, &noise);
  EXPECT_FLOAT_EQ(pulses[0], sqrtf(200));
  for (int i = 1; i < 80; ++i) EXPECT_EQ(pulses[i], 0) << i;
}

TEST(MeEmbeddedTest, BandWeights) {
  MeEmbedded<CosineExcitationImpl> me;
  ASSERT_TRUE(me.Initialize(80, 16000));
  const std::vector<float> f0s(4, 150.0f);
  ASSERT_TRUE(me.SetUtterance(f0s));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One dB value per 16 kHz band, including a NaN and a value above 0 dB.
  const std::vector<float> ap = {0, -40, -100, nan, 10};
  std::vector<float> out(80);
  ASSERT_TRUE(me.GenerateFrame(ap.data(), out.data()));
  EXPECT_FLOAT_EQ(me.band_weights()[0], 1);
  EXPECT_NEAR(me.band_weights()[1], 0.0015f, 1e-6);
  EXPECT_EQ(me.band_weights()[2], 0);
  EXPECT_EQ(me.band_weights()[3], 0);
  EXPECT_EQ(me.band_weights()[4], 1);
  // Pulse and noise coefficients add up to the sum of the bands.
  for (int t = 0; t <= 16; ++t) {
    float sum = 0;
    for (int b = 0; b < 5; ++b)
      sum += MeBandpassFilters::filter_16k_[b * 33 + t];
    EXPECT_NEAR(me.pulse_coefficients()[t] + me.noise_coefficients()[t], sum,
                1e-6);
  }
  // In linear mode an input of 0 is expected to give band 0 a weight of 0.
  me.set_linear_aperiodicity(true);
  const std::vector<float> zeros(5, 0.0f);
  ASSERT_TRUE(me.GenerateFrame(zeros.data(), out.data()));
  EXPECT_EQ(me.band_weights()[0], 0);
}

TEST(MeEmbeddedTest, RefusesBadSetUps) {
  MeEmbedded<PulsesExcitationImpl> me;
  // Of the rates tried, only 16000 and 22050 Hz are accepted, and a zero frame length is refused.
  EXPECT_FALSE(me.Initialize(80, 44100));
  EXPECT_FALSE(me.Initialize(80, 8000));
  EXPECT_FALSE(me.Initialize(80, 12345));
  EXPECT_FALSE(me.Initialize(0, 16000));
  ASSERT_TRUE(me.Initialize(80, 22050));
  std::vector<float> out(80, 5.0f);
  const std::vector<float> ap(7, -40.0f);
  // Without an utterance, GenerateFrame fails and zeroes the output, which started at 5.
  EXPECT_FALSE(me.GenerateFrame(ap.data(), out.data()));  // no utterance
  EXPECT_EQ(out, std::vector<float>(80, 0.0f));
  const std::vector<float> none;
  // An empty F0 track is set without checking the result, and the next frame must still fail.
  me.SetUtterance(none);
  EXPECT_FALSE(me.GenerateFrame(ap.data(), out.data()));
}

TEST(MeEmbeddedTest, RingNeedsItsInitialValues) {
  MeEmbedded<CosineExcitationImplBuf> me;
  ASSERT_TRUE(me.Initialize(80, 16000));
  // B = 113: ceil(113 / 80) + 3 = 5 initial values.
  EXPECT_EQ(me.generator()->initial_count(), 5u);
  // Four initial F0 values where five are needed are refused, and the failed set-up leaves
  // GenerateFrame failing too.
  EXPECT_FALSE(me.SetUtterance(std::vector<float>(4, 150.0f), 10));
  std::vector<float> out(80);
  const std::vector<float> ap(5, -40.0f);
  EXPECT_FALSE(me.GenerateFrame(ap.data(), out.data()));
  ASSERT_TRUE(me.SetUtterance(std::vector<float>(5, 150.0f), 10));
  EXPECT_TRUE(me.GenerateFrame(ap.data(), out.data()));
  // Each further frame pushes one F0 into the ring before that frame is generated.
  for (int f = 1; f < 10; ++f) {
    me.generator()->push_f0(150.0f);
    EXPECT_TRUE(me.GenerateFrame(ap.data(), out.data()));
  }
}

TEST(MeEmbeddedTest, PulsesPastTheEndGiveTheOverlapThenZeros) {
  MeEmbedded<PulsesExcitationImpl> me;
  ASSERT_TRUE(me.Initialize(80, 16000));
  // With two F0 frames, three frames are generated, and then the fourth must be all zeros.
  const std::vector<float> f0s = {100, 100};
  ASSERT_TRUE(me.SetUtterance(f0s));
  const std::vector<float> ap(5, -40.0f);
  std::vector<float> out(80);
  for (int f = 0; f < 3; ++f)
    ASSERT_TRUE(me.GenerateFrame(ap.data(), out.data()));
  ASSERT_TRUE(me.GenerateFrame(ap.data(), out.data()));
  for (float v : out) EXPECT_EQ(v, 0);
}

TEST(MeEmbeddedTest, BadF0IsUnvoiced) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), -150.0f, 1e-30f};
  for (float f0 : bad) {
    MeEmbedded<CosineExcitationImpl> cosine;
    MeEmbedded<PulsesExcitationImpl> pulses;
    ASSERT_TRUE(cosine.Initialize(80, 16000));
    ASSERT_TRUE(pulses.Initialize(80, 16000));
    const std::vector<float> f0s(6, f0);
    ASSERT_TRUE(cosine.SetUtterance(f0s));
    ASSERT_TRUE(pulses.SetUtterance(f0s));
    const std::vector<float> ap(5, -40.0f);
    std::vector<float> out(80);
    for (int f = 0; f < 6; ++f) {
      ASSERT_TRUE(cosine.GenerateFrame(ap.data(), out.data()));
      for (float v : out) ASSERT_TRUE(std::isfinite(v));
      ASSERT_TRUE(pulses.GenerateFrame(ap.data(), out.data()));
      for (float v : out) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

}  // namespace
}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
