#include "speech/tavo/engine/vocoder/dsp_engine.h"

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/vocoder/mirelo_for_test.h"
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

using Random = math::Random<float>;
using Frame = SpeechFrame<float>;

// Renders the frames, checking every block's size.
std::vector<float> Drive(MireloDriverForTest* driver,
                         const std::vector<float>& mcep,
                         const std::vector<float>& ap,
                         const std::vector<float>& f0s) {
  std::vector<float> samples = RenderMirelo(driver, mcep, ap, f0s);
  EXPECT_FALSE(samples.empty());
  EXPECT_EQ(samples.size() % 80, 0u);
  return samples;
}

// Amplitude of the component at w (radians per sample) over x[from ...
// from + n - 1], n a whole number of its periods.
double Amplitude(const std::vector<float>& x, size_t from, size_t n, double w) {
  std::complex<double> sum = 0;
  for (size_t i = 0; i < n; ++i)
    sum += double(x[from + i]) * std::polar(1.0, -w * i);
  return 2 * std::abs(sum) / n;
}

TEST(DspEngineTest, VowelHarmonicsFollowTheEnvelope) {
  const std::vector<float> mcep =
      hmm::dsp::VowelMelCepstrum(24, 0.42f, 16000, 0);
  const std::vector<float> bands(5, -40.0f);
  MireloDriverForTest driver(16000, 80, true);
  const std::vector<float> samples =
      Drive(&driver, mcep, bands, std::vector<float>(40, 120.0f));
  for (int t0 : driver.periods()) ASSERT_EQ(t0, 133);
  ASSERT_GE(samples.size(), 2000u);
  const double f0 = 16000.0 / 133;
  const size_t n = 4 * 133;
  const size_t from = 1200;  // well past the 20 ms onset
  for (int k = 1; k * f0 < 8000; ++k) {
    const double hz = k * f0;
    if (hz < 2000 || hz > 5000) continue;
    const double w = 2 * M_PI * hz / 16000;
    const double want =
        1.5 * std::exp(hmm::dsp::MelCepstrumLogMagnitude(mcep, 0.42, w)) *
        std::sqrt(f0 / 8000);
    const double got = Amplitude(samples, from, n, w);
    EXPECT_NEAR(20 * std::log10(got / want), 0, 1.0) << hz;
  }
}

TEST(DspEngineTest, FlatSpectrumKeepsItsLevelAcrossF0) {
  const std::vector<float> flat = {0.0f};
  const std::vector<float> bands(5, -40.0f);
  std::vector<double> rms;
  for (float f0 : {100.0f, 200.0f}) {
    MireloDriverForTest driver(16000, 80, true);
    const std::vector<float> x =
        Drive(&driver, flat, bands, std::vector<float>(40, f0));
    double sum = 0;
    for (size_t i = 800; i < 2400; ++i) sum += double(x[i]) * x[i];
    rms.push_back(std::sqrt(sum / 1600));
  }
  EXPECT_NEAR(rms[1] / rms[0], 1.0, 0.02);
}

TEST(DspEngineTest, VoicingChangesGiveFiniteBlocks) {
  const std::vector<float> mcep =
      hmm::dsp::VowelMelCepstrum(24, 0.42f, 16000, 0);
  for (bool bands : {false, true}) {
    MireloDriverForTest driver(16000, 80, bands);
    std::vector<float> f0s(20, 150.0f);
    for (int i = 8; i < 14; ++i) f0s[i] = 0;
    const std::vector<float> ap =
        bands ? std::vector<float>(5, -20.0f) : std::vector<float>{-2.0f, 0.1f};
    const std::vector<float> x = Drive(&driver, mcep, ap, f0s);
    EXPECT_EQ(x.size() % 80, 0u);
    EXPECT_GE(x.size(), 80u * 17);
    for (float v : x) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST(DspEngineTest, MatchingRules) {
  DspEngine<float, Random> engine;
  engine.Initialize(0);
  SpectralSamplerForMcep<float, Random> sampler;
  ASSERT_TRUE(sampler.Initialize(16000, 640, 64));
  auto make = [&](float f0) {
    Frame frame;
    frame.Initialize(16000, 0, {0.0f}, {-3.0f}, f0);
    EXPECT_TRUE(sampler.Sample(&frame));
    return frame;
  };
  // Identical voiced frames at 125 Hz (64 harmonics, t0 128): each harmonic
  // runs at its own frequency, so the period is one cycle of a sum of cosines.
  const Frame a = make(125);
  std::vector<float> wave(7, 9.0f);
  ASSERT_TRUE(engine.SynthesizeMatched(128, a, a, -1, &wave));
  EXPECT_EQ(wave, std::vector<float>(128, 0.0f));
  ASSERT_TRUE(engine.SynthesizePeriod(128, a, a, &wave));
  ASSERT_EQ(wave.size(), 128u);
  for (int n = 1; n <= 128; ++n) {
    double want = 0;
    for (int k = 0; k < a.num_sinusoids; ++k) {
      const double gain =
          k == 0 ? 1
                 : 1.5 - a.aperiodicities[k] *
                             (0.5 - 0.5 * engine.Cosine(a.phases[0] +
                                                        a.frequencies[0] * n));
      want += a.amplitudes[k] * gain *
              engine.Cosine(a.phases[k] + a.frequencies[k] * n);
    }
    ASSERT_NEAR(wave[n - 1], want, 1e-3) << n;
  }
  // Births and deaths: 40 and 50 harmonics match 40; 40 and 60 match none.
  const Frame h40 = make(200), h50 = make(160), h60 = make(16000.0f / 120);
  for (const auto& pair :
       {std::make_pair(&h40, &h50), std::make_pair(&h50, &h40),
        std::make_pair(&h40, &h60), std::make_pair(&h60, &h40)}) {
    ASSERT_TRUE(engine.SynthesizePeriod(100, *pair.first, *pair.second, &wave));
    EXPECT_EQ(wave.size(), 100u);
    for (float v : wave) ASSERT_TRUE(std::isfinite(v));
  }
  // A 200-sample period from 40 to 50 harmonics (right t0 100): the births
  // fill only the last 100 samples, the first 100 are the matched 40 alone.
  std::vector<float> matched;
  ASSERT_TRUE(engine.SynthesizeMatched(200, h40, h50, 39, &matched));
  ASSERT_TRUE(engine.SynthesizePeriod(200, h40, h50, &wave));
  for (int n = 0; n < 100; ++n) ASSERT_EQ(wave[n], matched[n]) << n;
  bool born = false;
  for (int n = 100; n < 200; ++n) born = born || wave[n] != matched[n];
  EXPECT_TRUE(born);
  // From 60 to 40 (ratio 0.5): nothing matched; the 60 die within the left
  // t0 (120) and the 40 are born within the right t0 (80) of a 300-sample
  // period, so the middle stays silent.
  ASSERT_TRUE(engine.SynthesizePeriod(300, h60, h40, &wave));
  for (int n = 120; n < 220; ++n) ASSERT_EQ(wave[n], 0.0f) << n;
  EXPECT_NE(wave[10], 0.0f);
  EXPECT_NE(wave[290], 0.0f);
  // Bad ranges and sizes fail with the engine's messages.
  Logger::Instance().SetCallback([](LogLevel, const char*, const char*) {});
  EXPECT_FALSE(engine.SynthesizeBirth(100, h40, IndexRange{0, 40}, &wave));
  EXPECT_FALSE(engine.SynthesizeDeath(99, h40, IndexRange{0, 3}, &wave));
  EXPECT_FALSE(engine.SynthesizeMatched(100, h40, h50, 45, &wave));
  Frame unsampled;
  unsampled.Initialize(16000, 0, {0.0f}, {}, 0);
  EXPECT_FALSE(engine.SynthesizePeriod(100, unsampled, unsampled, &wave));
  Logger::Instance().SetCallback(nullptr);
}

}  // namespace
}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
