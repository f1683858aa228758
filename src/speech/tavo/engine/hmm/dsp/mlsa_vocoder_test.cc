/*
 * Checks the MLSA filter and its helpers against known results. The filter's magnitude response is
 * compared with the mel-cepstrum's closed-form log magnitude, and b2en's energy with a Bessel
 * value and with a summed impulse response. The postfilter is checked for keeping the energy. The
 * vocoder tests call Initialize, FilterFirstFrame and a run of FilterNextFrame. They check where
 * pulses land, ringing across frames, the messages of a refused compressor, and silence after
 * refused set-ups. They also check that extreme input stays within ±32767 without breaking later
 * frames.
 */
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/dsp/pulse_excitation.h"
#include "speech/tavo/engine/hmm/dsp/sptk.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

// The impulse response of the MLSA filter of mel-cepstrum c, n samples.
std::vector<double> ImpulseResponse(const std::vector<float>& c, float alpha,
                                    int n) {
  // Follows the vocoder's mel-cepstral path without the postfilter: mc2b, then an impulse scaled
  // by exp(b[0]) through mlsadf with Pade order 5 and zeroed memory.
  const int m = static_cast<int>(c.size()) - 1;
  std::vector<float> b(m + 1);
  mc2b(c.data(), b.data(), m, alpha);
  std::vector<float> d(MlsaFilterMemorySize(m, 5), 0.0f);
  std::vector<double> h(n);
  for (int i = 0; i < n; ++i) {
    const float x = i == 0 ? expf(b[0]) : 0.0f;
    h[i] = mlsadf(x, b.data(), m, alpha, 5, d.data());
  }
  return h;
}

struct OrderAlpha {
  int m;
  float alpha;
};

class MlsaClosedFormTest : public ::testing::TestWithParam<OrderAlpha> {};

TEST_P(MlsaClosedFormTest, MagnitudeResponseMatchesTheMelCepstrum) {
  const OrderAlpha p = GetParam();
  const std::vector<float> c = VowelMelCepstrum(p.m, p.alpha, 16000, 0);
  const int n = 2048;
  const std::vector<double> h = ImpulseResponse(c, p.alpha, n);
  double worst = 0;
  // Checks every fourth bin from 0 to Nyquist, 129 bins for n = 2048, each a direct DFT sum over
  // the whole response.
  for (int k = 0; k <= n / 2; k += 4) {
    std::complex<double> sum = 0;
    const double w = 2 * M_PI * k / n;
    for (int i = 0; i < n; ++i) sum += h[i] * std::polar(1.0, -w * i);
    const double got_db = 20 * std::log10(std::abs(sum));
    // Multiplying by 20 / ln 10 turns the natural-log magnitude into dB, to match got_db.
    const double want_db =
        20 / std::log(10.0) * MelCepstrumLogMagnitude(c, p.alpha, w);
    worst = std::max(worst, std::fabs(got_db - want_db));
  }
  EXPECT_LT(worst, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Orders, MlsaClosedFormTest,
                         ::testing::Values(OrderAlpha{24, 0.42f},
                                           OrderAlpha{39, 0.42f},
                                           OrderAlpha{24, 0.0f},
                                           OrderAlpha{39, 0.0f}));

TEST(B2enTest, ExponentialOfOneTermIsBesselI0) {
  std::vector<float> b(25, 0.0f);
  b[1] = 0.5f;
  EnergyScratch scratch;
  // With alpha 0, twice the log magnitude is 2 × 0.5 × cos w. The mean of exp(cos w) over a period
  // is I0(1) ≈ 1.2660659.
  EXPECT_NEAR(b2en(b.data(), 24, 0.0f, &scratch), 1.2660659f, 1e-5);
}

TEST(B2enTest, VowelEnergyMatchesTheFilter) {
  for (float alpha : {0.0f, 0.42f}) {
    const std::vector<float> c = VowelMelCepstrum(24, alpha, 16000, 0);
    std::vector<float> b(25);
    mc2b(c.data(), b.data(), 24, alpha);
    EnergyScratch scratch;
    const double energy = b2en(b.data(), 24, alpha, &scratch);
    double filter_energy = 0;
    // Compares with the squared impulse response summed over 4096 samples, within 1%.
    for (double v : ImpulseResponse(c, alpha, 4096)) filter_energy += v * v;
    EXPECT_NEAR(energy / filter_energy, 1.0, 0.01) << alpha;
  }
}

TEST(McepPostfilterTest, KeepsTheEnergyAndEmphasises) {
  const float alpha = 0.42f;
  std::vector<float> c = VowelMelCepstrum(24, alpha, 16000, 0);
  std::vector<float> b(25);
  mc2b(c.data(), b.data(), 24, alpha);
  std::vector<float> post = b;
  EnergyScratch scratch;
  McepPostfilter(post.data(), c.data(), 0.4f, alpha, 24, &scratch);
  const float e1 = b2en(b.data(), 24, alpha, &scratch);
  const float e2 = b2en(post.data(), 24, alpha, &scratch);
  // The energy must match to 1e-5, while index 5 is scaled by 1 + beta = 1.4.
  EXPECT_NEAR(e2 / e1, 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(post[5], 1.4f * b[5]);
  // No emphasis without beta or below order 2.
  std::vector<float> same = b;
  McepPostfilter(same.data(), c.data(), 0.0f, alpha, 24, &scratch);
  McepPostfilter(same.data(), c.data(), 0.4f, alpha, 1, &scratch);
  EXPECT_EQ(same, b);
}

TEST(MlsaVocoderTest, PulsesThroughAFlatFilter) {
  SynthParams params;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, 24, 16000, 80, 0, true));
  PulseExcitation pulses(16000, 80);
  std::vector<float> frame(25, 0.0f);
  // Only c[0] = ln 2 is set, so the filter is flat with gain 2. The same frame every time means no
  // ramp.
  frame[0] = logf(2.0f);
  vocoder.FilterFirstFrame(params, frame.data(), 24);
  std::vector<int16_t> out;
  for (int f = 0; f < 10; ++f) {
    float excitation[80];
    pulses.Generate(100.0f, excitation);
    int16_t samples[80];
    frame.assign(25, 0.0f);
    frame[0] = logf(2.0f);
    vocoder.FilterNextFrame(params, frame.data(), 24, samples, excitation);
    out.insert(out.end(), samples, samples + 80);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    // At 100 Hz and 16000 Hz the period is 160 samples. The expected pulses fall at 0, 159, 319,
    // ..., and every other sample is 0.
    const bool pulse = i == 0 || (i >= 159 && (i - 159) % 160 == 0);
    EXPECT_EQ(out[i], pulse ? 25 : 0) << i;
  }
}

// The filter memory carries across frames: a silent frame after a pulse still
// rings, and the second silent frame rings less.
TEST(MlsaVocoderTest, TailCarriesIntoSilentFrames) {
  SynthParams params;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, 24, 16000, 80, 0, true));
  const std::vector<float> vowel = VowelMelCepstrum(24, 0.42f, 16000, 8);
  std::vector<float> frame = vowel;
  vocoder.FilterFirstFrame(params, frame.data(), 24);
  std::vector<float> excitation(80, 0.0f);
  // One impulse in frame 0, and zeros after that, so any energy in frames 1 and 2 comes from the
  // filter memory.
  excitation[60] = 1;
  double energy[3] = {0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    std::vector<int16_t> out(80);
    frame = vowel;
    vocoder.FilterNextFrame(params, frame.data(), 24, out.data(),
                            excitation.data());
    for (int16_t v : out) energy[f] += static_cast<double>(v) * v;
    excitation.assign(80, 0.0f);
  }
  EXPECT_GT(energy[1], 0);
  EXPECT_LT(energy[2], energy[1]);
}

// Points at the current test's vector while Record is installed; only Error messages are kept, in
// order.
std::vector<std::string>* messages = nullptr;
void Record(LogLevel level, const char*, const char* message) {
  if (level == LogLevel::Error) messages->push_back(message);
}

TEST(MlsaVocoderTest, UnknownCompressorMessages) {
  std::vector<std::string> got;
  messages = &got;
  Logger::Instance().SetCallback(Record);
  SynthParams params;
  params.dynamic_range_compression_type = "loud";
  MlsaVocoder vocoder;
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 80, 0, true));
  // Removed before the checks, so later logs never write into got after the test ends.
  Logger::Instance().SetCallback(nullptr);
  // The compressor's own error comes first, then the vocoder's; 1.000000 is the default
  // output_gain.
  EXPECT_THAT(got,
              ::testing::ElementsAre(
                  ::testing::HasSubstr(
                      "dynamic range compression algorithm `loud` is not "
                      "supported. no compression is used, just clipping"),
                  ::testing::HasSubstr(
                      "error during compressor initialization: algorithm = "
                      "`loud`, gain = 1.000000, sampling rate = 16000")));
}

TEST(MlsaVocoderTest, RefusesWhatItCannotRun) {
  SynthParams params;
  MlsaVocoder vocoder;
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 80, 17, true));
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 80, 0, false));
  EXPECT_FALSE(vocoder.Initialize(params, 0, 16000, 80, 0, true));
  EXPECT_FALSE(vocoder.Initialize(params, 1001, 16000, 80, 0, true));
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 0, 0, true));
  SynthParams wlf;
  wlf.mcep_wlf = true;
  for (int order : {1, 256}) {
    wlf.wlf_filter_order = order;
    EXPECT_FALSE(vocoder.Initialize(wlf, 24, 16000, 80, 0, true));
  }
  wlf.wlf_filter_order = 40;
  // None of these sizes is 64, 128, 256 or 512.
  for (int size : {32, 100, 1024}) {
    wlf.wlf_conversion_fft_order = size;
    EXPECT_FALSE(vocoder.Initialize(wlf, 24, 16000, 80, 0, true));
  }
  SynthParams compressor;
  compressor.dynamic_range_compression_type = "loud";
  EXPECT_FALSE(vocoder.Initialize(compressor, 24, 16000, 80, 0, true));
  // Frames before a successful set-up, or of another order, give silence.
  std::vector<float> frame(25, 1.0f);
  std::vector<float> excitation(80, 1.0f);
  std::vector<int16_t> out(80, 7);
  vocoder.FilterNextFrame(params, frame.data(), 24, out.data(),
                          excitation.data());
  EXPECT_EQ(out, std::vector<int16_t>(80, 0));
}

TEST(MlsaVocoderTest, BadValuesNeverLeakIntoTheOutput) {
  SynthParams params;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, 24, 16000, 80, 0, true));
  std::vector<float> frame = VowelMelCepstrum(24, 0.42f, 16000, 5);
  std::vector<float> good = frame;
  vocoder.FilterFirstFrame(params, frame.data(), 24);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float c0;
    float c3;
    float excitation;
  } cases[] = {{5, nan, 1},   {5, 0, nan},    {5, 0, inf}, {1e4f, 0, 1},
               {-1e4f, 0, 1}, {80, 5, 1e30f}, {5, inf, 1}};
  // A NaN or infinite coefficient is rejected and the previous filter kept. NaN or infinite
  // excitation becomes 0. c0 = 1e4 overflows expf, so the impulse at sample 40 is bounded to 1e20.
  // c0 = -1e4 gives a zero gain. expf(80) is finite, but times 1e30 it overflows and is bounded.
  for (const Case& c : cases) {
    frame = good;
    frame[0] = c.c0;
    frame[3] = c.c3;
    std::vector<float> excitation(80, 0.0f);
    excitation[0] = c.excitation;
    excitation[40] = 1;
    std::vector<int16_t> out(80);
    vocoder.FilterNextFrame(params, frame.data(), 24, out.data(),
                            excitation.data());
    for (int16_t s : out) {
      EXPECT_LE(s, 32767);
      EXPECT_GE(s, -32767);
    }
  }
  // The filter still works afterwards.
  frame = good;
  std::vector<float> excitation(80, 0.0f);
  excitation[0] = 100;
  std::vector<int16_t> out(80);
  vocoder.FilterNextFrame(params, frame.data(), 24, out.data(),
                          excitation.data());
  frame = good;
  vocoder.FilterNextFrame(params, frame.data(), 24, out.data(),
                          excitation.data());
  EXPECT_NE(out[0], 0);
}

TEST(MlsaVocoderTest, HugeGainIsClippedToFullScale) {
  SynthParams params;
  // Beta 0 leaves b unchanged, so c[0] = 40 reaches the filter as it is.
  params.postfilter_coef = 0;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, 4, 16000, 8, 0, true));
  std::vector<float> frame(5, 0.0f);
  // exp(40) ≈ 2.4e17 is below the 1e20 bound, so the samples stay finite and only the output stage
  // limits them. The test expects -32767 on the negative side.
  frame[0] = 40;
  vocoder.FilterFirstFrame(params, frame.data(), 4);
  const float excitation[8] = {1, -1, 0, 0, 0, 0, 0, 0};
  int16_t out[8];
  vocoder.FilterNextFrame(params, frame.data(), 4, out, excitation);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32767);
}

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
