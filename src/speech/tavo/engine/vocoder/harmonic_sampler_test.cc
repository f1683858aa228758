/*
 * Checks the spectral samplers against closed forms: warper rows against the all-pass phase
 * formula at several rates, the pulse table's bounds, length limit and repeatability, amplitude
 * normalisation and step conversion of sampled frames, clipping of cepstral aperiodicity, and band
 * values interpolated across band edges. Failures are checked through the Error texts collected by
 * the fixture's log capture, which records every MIRELO_CHECK failure in the order logged.
 */
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

#include <cmath>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

using Random = math::Random<float>;

class SamplerTest : public ::testing::Test {
 protected:
  // The texts of the Errors logged so far.
  std::vector<std::string> errors() const {
    // Only Error entries are returned; capture_.Clear() resets what later checks see.
    return capture_.Texts(LogLevel::Error);
  }
  LogCapture capture_;
};

TEST_F(SamplerTest, WarperRowsAreTheAllPassPhase) {
  struct Case {
    float fs, alpha;
  } cases[] = {{16000, 0.42f},
               {11025, 0.35f + 0.02f * 1025 / 2000},
               {44100, 0.46f},
               {8000, 0.31f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fs);
    MelFrequencyWarper<float> warper;
    ASSERT_TRUE(warper.Initialize(c.fs));
    EXPECT_NEAR(warper.alpha, c.alpha, 1e-6);
    // One row per period up to fs / 25, one extra.
    EXPECT_EQ(warper.warped_frequencies.size(),
              static_cast<size_t>(std::ceil(c.fs / 25)) + 1);
    EXPECT_TRUE(warper.warped_frequencies[0].empty());
    // fs / 25 is the longest period in the table, the row before the extra one.
    for (int t : {20, 133, 160, static_cast<int>(c.fs / 25)}) {
      const std::vector<float>& row = warper.warped_frequencies[t];
      // The same expression as HarmonicCount, so the row length equals a frame's sinusoid count.
      ASSERT_EQ(row.size(), static_cast<size_t>((c.fs * 0.5f) / (c.fs / t)));
      const double a = warper.alpha;
      for (size_t j = 0; j < row.size(); ++j) {
        const double w = 2 * M_PI * (j + 1) / t;
        const double want =
            w + 2 * std::atan(a * std::sin(w) / (1 - a * std::cos(w)));
        // The same angle: at the Nyquist frequency pi may come out as -pi.
        ASSERT_NEAR(std::remainder(row[j] - want, 2 * M_PI), 0, 1e-6)
            << t << " " << j;
      }
    }
  }
}

TEST_F(SamplerTest, PulseTable) {
  SpectralSamplerForMcep<float, Random> sampler;
  ASSERT_TRUE(sampler.Initialize(16000, 640, 64));
  std::vector<float> phases(320);
  ASSERT_TRUE(sampler.GenerateRandomPulse(&phases));
  EXPECT_EQ(phases[0], 0);
  for (size_t i = 1; i < phases.size(); ++i) {
    // pin 640 with dispersion 64 bounds every phase after the first to [576, 704].
    EXPECT_GE(phases[i], 576);
    EXPECT_LE(phases[i], 704);
  }
  std::vector<float> too_many(321);
  // 321 is one more than ceil(8000 / 25).
  EXPECT_FALSE(sampler.GenerateRandomPulse(&too_many));
  // The table is drawn from seed 814 every time.
  SpectralSamplerForMcep<float, Random> again;
  ASSERT_TRUE(again.Initialize(16000, 640, 64));
  std::vector<float> same(320);
  ASSERT_TRUE(again.GenerateRandomPulse(&same));
  EXPECT_EQ(same, phases);
  // A zero rate fails the sampling-rate check.
  EXPECT_FALSE(sampler.Initialize(0, 640, 64));
}

TEST_F(SamplerTest, SamplesAMcepFrame) {
  SpectralSamplerForMcep<float, Random> sampler;
  ASSERT_TRUE(sampler.Initialize(16000, 640, 64));
  SpeechFrame<float> frame;
  frame.Initialize(16000, 0, {0.5f}, {}, 100);
  EXPECT_FALSE(sampler.Sample(&frame));
  // A voiced frame needs an aperiodicity cepstrum: none given fails.
  EXPECT_THAT(errors(), ::testing::Contains(::testing::HasSubstr(
                            "condition failed: M_aper > 0")));
  SpeechFrame<float> unvoiced;
  unvoiced.Initialize(16000, 0, {0.5f}, {}, 0);
  ASSERT_TRUE(sampler.Sample(&unvoiced));
  // 100 Hz at 16 kHz is t0 160, so 80 harmonics up to the Nyquist frequency.
  ASSERT_EQ(unvoiced.num_sinusoids, 80);
  const float g = std::sqrt(100.0f / 8000);
  for (int i = 0; i < 80; ++i) {
    EXPECT_NEAR(unvoiced.amplitudes[i], std::exp(0.5f) * g, 1e-6);
    // 100 Hz times 512 / 16000 is 3.2 steps per harmonic number.
    EXPECT_NEAR(unvoiced.frequencies[i], 3.2f * (i + 1), 1e-4);
    EXPECT_EQ(unvoiced.aperiodicities[i], 0);
  }
  // A second call changes nothing.
  const SpeechFrame<float> copy = unvoiced;
  ASSERT_TRUE(sampler.Sample(&unvoiced));
  EXPECT_EQ(unvoiced.frequencies, copy.frequencies);
  EXPECT_EQ(unvoiced.amplitudes, copy.amplitudes);
}

TEST_F(SamplerTest, CepstralAperiodicity) {
  SpectralSamplerForMcep<float, Random> sampler;
  ASSERT_TRUE(sampler.Initialize(16000, 640, 64));
  SpeechFrame<float> frame;
  frame.Initialize(16000, 0, {0.0f, 0.2f}, {0.5f}, 120);
  ASSERT_TRUE(sampler.Sample(&frame));
  // A constant 0.5 gives exp(0.5) = 1.65 at every harmonic, clipped to 1.
  for (float a : frame.aperiodicities) EXPECT_EQ(a, 1);  // exp(0.5) clipped
  SpeechFrame<float> low;
  low.Initialize(16000, 0, {0.0f, 0.2f}, {std::log(0.25f), 0.0f}, 120);
  ASSERT_TRUE(sampler.Sample(&low));
  // log(0.25) plus a zero cosine term gives exactly 0.25 everywhere.
  for (float a : low.aperiodicities) EXPECT_NEAR(a, 0.25f, 1e-6);
  SpeechFrame<float> longer;
  longer.Initialize(16000, 0, {0.0f}, {0.0f, 0.1f}, 120);
  // An aperiodicity cepstrum longer than the mel cepstrum is rejected.
  EXPECT_FALSE(sampler.Sample(&longer));
  EXPECT_THAT(errors(),
              ::testing::ElementsAre(
                  ::testing::HasSubstr("condition failed: M_aper <= M_ampl"),
                  ::testing::HasSubstr(
                      "condition failed: "
                      "SampleMcepSpectraAndAperiodicitiesAtHarmonic")));
  capture_.Clear();
  SpeechFrame<float> empty;
  empty.Initialize(16000, 0, {}, {}, 0);
  EXPECT_FALSE(sampler.Sample(&empty));
  EXPECT_THAT(errors(), ::testing::Contains(
                            ::testing::HasSubstr("condition failed: M > 0")));
}

TEST_F(SamplerTest, BandAperiodicities) {
  // Bands at 16 kHz: a harmonic at 500 Hz takes the first band's value, one
  // at the first inner edge (1000 Hz) the mean of the first two.
  std::vector<float> ap;
  ASSERT_TRUE(
      SampleBandAperiodicities<float>(16000, {-40, -30, -20, -10, 0}, 32, &ap));
  const float a0 = 1.55f * std::pow(10.0f, -2.0f) - 0.014f;
  const float a1 = 1.55f * std::pow(10.0f, -1.5f) - 0.014f;
  // t0 32 at 16 kHz is a 500 Hz fundamental, so 16 harmonics up to 8000 Hz.
  ASSERT_EQ(ap.size(), 16u);  // 500 Hz harmonics
  EXPECT_NEAR(ap[0], a0, 1e-6);
  EXPECT_NEAR(ap[1], 0.5f * (a0 + a1), 1e-6);
  EXPECT_NEAR(ap[15], 1.0f, 1e-6);  // 0 dB gives 1.536, clipped
  EXPECT_FALSE(SampleBandAperiodicities<float>(16000, {}, 32, &ap));
  EXPECT_FALSE(SampleBandAperiodicities<float>(16000, {-40, -30}, 32, &ap));
  EXPECT_FALSE(SampleBandAperiodicities<float>(12000, {-40}, 32, &ap));
  SpectralSamplerForMcepWithBandAperiodicities<float, Random> sampler;
  ASSERT_TRUE(sampler.Initialize(16000, 640, 64));
  SpeechFrame<float> frame;
  frame.Initialize(16000, 0, {0.0f}, {-40, -40, -40, -40, -40}, 100);
  ASSERT_TRUE(sampler.Sample(&frame));
  // All bands at -40 dB give a flat 1.55 * 0.01 - 0.014 = 0.0015.
  EXPECT_NEAR(frame.aperiodicities[10], 0.0015f, 1e-6);
}

}  // namespace
}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
