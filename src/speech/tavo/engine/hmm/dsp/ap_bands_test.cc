/*
 * Tests the band layout of each rate, the bin range each band fills, the weights produced from dB,
 * linear and per-bin input, and the refusal of bad mirror tables.
 */
#include "speech/tavo/engine/hmm/dsp/ap_bands.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {
namespace {

// Lists N/2 - 1 down to 1, so that bin N - j copies bin j; for N = 512 that is 255 entries.
std::vector<unsigned> Mirror(unsigned n) {
  std::vector<unsigned> m;
  for (unsigned k = n / 2 - 1; k >= 1; --k) m.push_back(k);
  return m;
}

TEST(ApBandsTest, LayoutsPerRate) {
  const struct {
    double rate;
    int bands;
    double last_upper;
  } cases[] = {
      {8000, 5, 4000}, {16000, 5, 8000}, {22050, 7, 11025}, {44100, 11, 22050}};
  for (const auto& c : cases) {
    ApBands bands(c.rate);
    ASSERT_TRUE(bands.Init(false)) << c.rate;
    ASSERT_EQ(bands.num_bands(), c.bands);
    EXPECT_EQ(bands.bands()[0].lower, 0);
    EXPECT_EQ(bands.bands().back().upper, c.last_upper);
    for (int b = 1; b < c.bands; ++b) {
      EXPECT_EQ(bands.bands()[b].lower, bands.bands()[b - 1].upper);
    }
  }
  // 11025 Hz has no layout, so Init fails and num_bands() stays 0.
  ApBands bad(11025);
  EXPECT_FALSE(bad.Init(false));
  EXPECT_EQ(bad.num_bands(), 0);
}

// Each bin takes the value of the band it belongs to; a shared edge belongs to
// the lower band.
TEST(AperiodicityConverterTest, BinMappings) {
  // Each last bin is ceil(N * upper / fs): 512 * 1000 / 16000 is exactly 32, while 2048 * 900 /
  // 22050 = 83.6 rounds up to 84.
  const struct {
    unsigned rate, n;
    std::vector<unsigned> last_bin;  // the last bin of each band
  } cases[] = {{16000, 512, {32, 64, 128, 192, 256}},
               {22050, 2048, {84, 223, 409, 576, 744, 929, 1024}}};
  for (const auto& c : cases) {
    ApBands bands(c.rate);
    ASSERT_TRUE(bands.Init(false));
    AperiodicityConverter conv(c.n, c.n / 2 + 1, c.rate, &bands);
    // Linear values 0.01 * (b + 1) make each band's weight distinct.
    std::vector<float> ap;
    // Scaled by 1.536, these values stay between 0.01536 and 0.1075, inside the clamp range, so
    // each weight is exactly 1.536 times its input.
    for (size_t b = 0; b < c.last_bin.size(); ++b)
      ap.push_back(0.01f * (b + 1));
    ASSERT_TRUE(conv.ToFrequency(ap.data(), Mirror(c.n), kApBandsLinear));
    unsigned band = 0;
    for (unsigned k = 0; k <= c.n / 2; ++k) {
      // The band index moves on once k passes the previous band's last bin.
      if (k > c.last_bin[band]) ++band;
      EXPECT_FLOAT_EQ(conv.noise_weights()[k], 1.536f * ap[band]) << k;
    }
    for (unsigned j = 1; j < c.n / 2; ++j) {
      EXPECT_EQ(conv.noise_weights()[c.n - j], conv.noise_weights()[j]);
      EXPECT_EQ(conv.pulse_weights()[c.n - j], conv.pulse_weights()[j]);
    }
  }
}

TEST(AperiodicityConverterTest, Weights) {
  ApBands bands(16000);
  ASSERT_TRUE(bands.Init(false));
  AperiodicityConverter conv(512, 257, 16000, &bands);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Bin 100 lies in the third 16 kHz band. 0 dB scales to 1.536 and clamps to 1, and linear 0
  // clamps up to 0.01, leaving a pulse of sqrt(0.9999). NaN reads as full noise, and type 7 is
  // unknown, so the default 1 is kept.
  const struct {
    int type;
    float value;
    float noise, pulse;
  } cases[] = {{kApBandsDb, 0, 1, 0},
               {kApBandsDb, -20, 0.1536f, 0.98813f},
               {kApBandsLinear, 0, 0.01f, 0.99995f},
               {kApBandsDb, nan, 1, 0},
               {7, -20, 1, 0}};
  for (const auto& c : cases) {
    const std::vector<float> ap(5, c.value);
    ASSERT_TRUE(conv.ToFrequency(ap.data(), Mirror(512), c.type));
    EXPECT_NEAR(conv.noise_weights()[100], c.noise, 1e-5) << c.value;
    EXPECT_NEAR(conv.pulse_weights()[100], c.pulse, 1e-5) << c.value;
  }
  // One value per bin 0 ... 256; bin 256 is N/2, which no mirror entry overwrites.
  std::vector<float> bins(257, -20);
  ASSERT_TRUE(conv.ToFrequency(bins.data(), Mirror(512), kApBinsDb));
  EXPECT_NEAR(conv.noise_weights()[256], 0.1536f, 1e-5);
  // A mirror of the wrong size or naming a bin past N/2 is refused.
  std::vector<unsigned> mirror = Mirror(512);
  // Leaves 254 entries instead of 255.
  mirror.pop_back();
  EXPECT_FALSE(conv.ToFrequency(bins.data(), mirror, kApBinsDb));
  mirror = Mirror(512);
  // 300 exceeds N/2 = 256.
  mirror[3] = 300;
  EXPECT_FALSE(conv.ToFrequency(bins.data(), mirror, kApBinsDb));
}

}  // namespace
}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
