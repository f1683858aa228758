#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/dsp/core/artool.h"

namespace speech {
namespace tavo {
namespace sigmod {
namespace {

constexpr float kRate = 16000;
constexpr float kF0 = 200;

double Amplitude(int harmonic) { return 1000.0 * std::exp(-harmonic / 15.0); }

// 39 harmonics of 200 Hz with smoothly falling amplitudes and seeded phases.
std::vector<float> Harmonics(int n) {
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> phase(0, 2 * M_PI);
  std::vector<double> phases(40);
  for (double& p : phases) p = phase(engine);
  std::vector<float> wave(n);
  for (int t = 0; t < n; ++t) {
    double v = 0;
    for (int h = 1; h <= 39; ++h) {
      v += Amplitude(h) * std::cos(2 * M_PI * kF0 * h * t / kRate + phases[h]);
    }
    wave[t] = static_cast<float>(v);
  }
  return wave;
}

TEST(SeevocTest, EnvelopeFollowsTheHarmonicAmplitudes) {
  const std::vector<float> wave = Harmonics(600);
  float power = -1;
  std::vector<float> envelope;
  ASSERT_TRUE(ComputeSeevocSpectralEnvelope(wave, 100, 499, kRate / kF0, kRate,
                                            0, &power, &envelope));
  // nfft 1024: 512 bins of 15.625 Hz.
  ASSERT_EQ(envelope.size(), 512u);
  EXPECT_GT(power, 0);
  // Below 2 kHz the envelope at each harmonic's bin minus ln(amplitude) is
  // one constant.
  std::vector<double> offsets;
  for (int h = 1; h <= 9; ++h) {
    const int bin = static_cast<int>(std::lround(kF0 * h / 15.625));
    offsets.push_back(envelope[bin] - std::log(Amplitude(h)));
  }
  for (double offset : offsets) EXPECT_NEAR(offset, offsets[0], 0.05);
  // The list starts 0.6 ln 10 below the first peak (bin 13) and ends with
  // the last peak's value repeated at bin 512 (the last peak lies within
  // the last search range, at most bin 510): flat after the last peak.
  EXPECT_NEAR(envelope[0], envelope[13] - 1.3815510f, 1e-4);
  EXPECT_NEAR(envelope[511], envelope[510], 1e-5);
  for (float v : envelope) ASSERT_TRUE(std::isfinite(v));
}

TEST(SeevocTest, SupportedFrameLengths) {
  const std::vector<float> wave = Harmonics(1100);
  struct Case {
    int length;
    bool ok;
    size_t bins;
  };
  for (const Case& c : {Case{256, false, 0}, Case{257, true, 512},
                        Case{1024, true, 1024}, Case{1025, false, 0}}) {
    SCOPED_TRACE(c.length);
    float power = -1;
    std::vector<float> envelope = {42};
    EXPECT_EQ(
        ComputeSeevocSpectralEnvelope(wave, 10, 10 + c.length - 1, kRate / kF0,
                                      kRate, 0, &power, &envelope),
        c.ok);
    // The power is written once the range is accepted.
    EXPECT_GT(power, 0);
    if (c.ok) {
      EXPECT_EQ(envelope.size(), c.bins);
    } else {
      EXPECT_EQ(envelope, std::vector<float>{42});
    }
  }
}

TEST(SeevocTest, BadFrameRangesWriteNothing) {
  const std::vector<float> wave = Harmonics(500);
  struct Case {
    int first, last;
  };
  for (const Case& c :
       {Case{-1, 399}, Case{100, 500}, Case{100, 99}, Case{300, 100},
        Case{0, std::numeric_limits<int>::max()},
        Case{std::numeric_limits<int>::min(), 10}}) {
    SCOPED_TRACE(c.first);
    float power = -1;
    std::vector<float> envelope = {42};
    EXPECT_FALSE(ComputeSeevocSpectralEnvelope(wave, c.first, c.last, 80, kRate,
                                               0, &power, &envelope));
    EXPECT_EQ(power, -1);
    EXPECT_EQ(envelope, std::vector<float>{42});
  }
}

TEST(SeevocTest, FramesWithoutUsableHarmonicsFail) {
  const std::vector<float> voiced = Harmonics(500);
  const std::vector<float> silent(500, 0.0f);
  std::vector<float> broken = voiced;
  broken[200] = std::numeric_limits<float>::quiet_NaN();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const std::vector<float>* wave;
    float period, rate;
  };
  const Case cases[] = {
      {&silent, 80, kRate},   // c = 0/0, a log spectrum of -inf.
      {&broken, 80, kRate},   // A NaN sample: a NaN spectrum.
      {&voiced, 0, kRate},    // Infinite F0.
      {&voiced, -80, kRate},  // Negative F0.
      {&voiced, nan, kRate},
      {&voiced, inf, kRate},
      {&voiced, 80, 0},
      {&voiced, 80, nan},
      {&voiced, 2000, kRate},  // F0 of 8 Hz, below the
                               // bin width.
      {&voiced, 40, kRate},    // F0 400 Hz: the walk finds every 200 Hz
                               // harmonic, too many for 20 expected.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.period << " " << c.rate);
    float power = -1;
    std::vector<float> envelope = {42};
    EXPECT_FALSE(ComputeSeevocSpectralEnvelope(*c.wave, 0, 399, c.period,
                                               c.rate, 0, &power, &envelope));
    EXPECT_EQ(envelope, std::vector<float>{42});
  }
}

}  // namespace
}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
