/*
 * Checks the LSP routines against a 22nd-order vowel predictor built from second-order resonator
 * sections. Its line spectral frequencies, found numerically, become a frame [gain, w1..w22]. The
 * floating-point conversion must give the predictor back exactly. The fixed-point conversion must
 * stay close in magnitude response, and gain and stage must scale the coefficients as the formulas
 * say. lsparrange, LSPPostfilter and gnorm are checked on small hand-made frames. The last two
 * tests drive MlsaVocoder: one compares its stage-1 LSP output with a direct all-pole recursion,
 * the other checks which settings Initialize rejects.
 */
#include <cmath>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/sptk.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

// Two coefficients per resonator section: 11 sections give order 22.
constexpr int kOrder = 22;

// A stable 22nd-order vowel A(z) = 1 + a1 z^-1 + ... from 11 resonances
// (frequency, bandwidth in Hz at 16 kHz).
std::vector<double> VowelPredictor() {
  const double formants[11][2] = {{300, 150},  {700, 130},  {1220, 140},
                                  {2600, 200}, {3300, 250}, {4000, 300},
                                  {4800, 350}, {5500, 400}, {6200, 450},
                                  {7000, 500}, {7600, 500}};
  std::vector<double> a = {1.0};
  for (const auto& f : formants) {
    // Pole radius from the bandwidth; for 150 Hz at 16 kHz r is about 0.971.
    const double r = std::exp(-M_PI * f[1] / 16000);
    const double w = 2 * M_PI * f[0] / 16000;
    // Each section is 1 - 2r cos(w) z^-1 + r^2 z^-2, convolved into a, which grows by two
    // coefficients per section.
    const double section[3] = {1.0, -2 * r * std::cos(w), r * r};
    std::vector<double> next(a.size() + 2, 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
      for (int j = 0; j < 3; ++j) next[i + j] += a[i] * section[j];
    }
    a.swap(next);
  }
  return a;
}

// The LSP frame [gain, w1..wm] of the vowel.
std::vector<float> PredictorLspFrame(float gain) {
  std::vector<float> frame = {gain};
  const std::vector<float> w = LineSpectralFrequencies(VowelPredictor());
  frame.insert(frame.end(), w.begin(), w.end());
  return frame;
}

double MagnitudeDb(const std::vector<double>& a, double w) {
  double re = 0, im = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    re += a[k] * std::cos(w * k);
    im -= a[k] * std::sin(w * k);
  }
  // Power of A(e^jw) in dB.
  return 10 * std::log10(re * re + im * im);
}

TEST(LspToMgcTest, FloatingPointGivesTheNegatedPredictor) {
  const std::vector<double> a = VowelPredictor();
  std::vector<float> frame = PredictorLspFrame(1.0f);
  ASSERT_EQ(frame.size(), static_cast<size_t>(kOrder + 1));
  std::vector<float> mgc(kOrder + 1);
  LspScratch scratch;
  lsp2mgc(frame.data(), mgc.data(), kOrder, -1.0f, 1, false, &scratch);
  // With gamma -1 and gain 1, K^gamma is 1, so c[0] = (1 - 1) / -1 = 0.
  EXPECT_NEAR(mgc[0], 0.0f, 1e-7);
  for (int k = 1; k <= kOrder; ++k) EXPECT_NEAR(mgc[k], -a[k], 1e-5) << k;
}

TEST(LspToMgcTest, FixedPointKeepsTheResponseWithinOneDecibel) {
  const std::vector<double> a = VowelPredictor();
  std::vector<float> frame = PredictorLspFrame(1.0f);
  std::vector<float> mgc(kOrder + 1);
  LspScratch scratch;
  lsp2mgc(frame.data(), mgc.data(), kOrder, -1.0f, 1, true, &scratch);
  std::vector<double> fixed = {1.0};
  // The predictor is rebuilt from the fixed-point output by undoing the negation, with a[0] 1.
  for (int k = 1; k <= kOrder; ++k) fixed.push_back(-mgc[k]);
  double worst = 0;
  // 513 frequencies from 0 to pi inclusive.
  for (int i = 0; i <= 512; ++i) {
    const double w = M_PI * i / 512;
    worst =
        std::max(worst, std::fabs(MagnitudeDb(fixed, w) - MagnitudeDb(a, w)));
  }
  EXPECT_LT(worst, 1.0);
  EXPECT_GT(worst, 0.0);  // the approximated cosine does differ
}

TEST(LspToMgcTest, GainAndStage) {
  // c[0] = (K^gamma - 1) / gamma and c[i] = -stage K^gamma a_i: with K 4,
  // stage 2 scales by 2 * 0.5, stage 1 by 0.25. A gain of 0 or below reads
  // as 0.01.
  std::vector<float> frame = PredictorLspFrame(4.0f);
  std::vector<float> one(kOrder + 1), two(kOrder + 1);
  LspScratch scratch;
  lsp2mgc(frame.data(), one.data(), kOrder, -1.0f, 1, false, &scratch);
  lsp2mgc(frame.data(), two.data(), kOrder, -0.5f, 2, false, &scratch);
  EXPECT_NEAR(two[0], (std::pow(4.0, -0.5) - 1) / -0.5, 1e-6);
  for (int k = 1; k <= kOrder; ++k) EXPECT_NEAR(two[k], 4 * one[k], 1e-5) << k;
  // A gain of 0 is read as 0.01, and gamma 0 then gives c[0] = ln 0.01.
  frame[0] = 0;
  lsp2mgc(frame.data(), one.data(), kOrder, 0.0f, 1, false, &scratch);
  EXPECT_NEAR(one[0], std::log(0.01), 1e-6);
}

TEST(LspToMgcTest, GnormInvertsTheGainForm) {
  std::vector<float> c = {-0.5f, 0.2f, -0.1f};
  std::vector<float> out(3);
  gnorm(c.data(), out.data(), 2, -1.0f);
  EXPECT_FLOAT_EQ(out[0], 1 / 1.5f);
  EXPECT_FLOAT_EQ(out[1], 0.2f / 1.5f);
  gnorm(c.data(), c.data(), 2, 0.0f);
  EXPECT_FLOAT_EQ(c[0], std::exp(-0.5f));
  EXPECT_FLOAT_EQ(c[2], -0.1f);
}

TEST(LspArrangeTest, RepairsFrames) {
  // The same minimum spacing that lsparrange computes for m 4.
  const float d = static_cast<float>(0.00031415925742264873 / 4);
  struct Case {
    std::vector<float> in;
    std::vector<float> want;
  } cases[] = {
      // Silence becomes evenly spaced.
      {{0, 0, 0, 0},
       {0, static_cast<float>(M_PI / 4), static_cast<float>(2 * M_PI / 4),
        static_cast<float>(3 * M_PI / 4)}},
      // Negative and above-pi values fold back.
      {{-0.5f, 1.0f, 4.0f, 3.0f}, {0.5f, 1.0f, 2.2831855f, 3.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> w = c.in;
    // In the second case, -0.5 folds to 0.5 and 4.0 folds to 2.2831855. The result is already in
    // order, so no spacing pass moves anything.
    lsparrange(w.data(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], c.want[i], 1e-6) << i;
  }
  // Coincident neighbours and a first value at 0 are spread at least d apart.
  std::vector<float> w = {0.0f, 1.0f, 1.0f, 2.0f};
  // The coincident pair is pushed apart, and w[0] below d pulls the first three values toward
  // w[3], which keeps its value.
  lsparrange(w.data(), 4);
  EXPECT_GE(w[0], d * 0.999f);
  for (int i = 1; i < 4; ++i) EXPECT_GE(w[i] - w[i - 1], d * 0.999f) << i;
  EXPECT_FLOAT_EQ(w[3], 2.0f);
}

TEST(LspPostfilterTest, RangeAndEffect) {
  LogCapture capture;
  const std::vector<float> in = {9, 0.3f, 0.5f, 1.5f, 2.5f};
  std::vector<float> out(5, 0.0f);
  // beta 1 only copies out[1..m].
  EXPECT_TRUE(LSPPostfilter(in.data(), out.data(), 1.0f, 2, 4));
  EXPECT_EQ(std::vector<float>(out.begin() + 1, out.end()),
            std::vector<float>(in.begin() + 1, in.end()));
  EXPECT_EQ(out[0], 0.0f);  // the gain is not copied
  // Both bad betas log an error and return false, in call order.
  EXPECT_FALSE(LSPPostfilter(in.data(), out.data(), 0.0f, 2, 4));
  EXPECT_FALSE(LSPPostfilter(in.data(), out.data(), 1.5f, 2, 4));
  EXPECT_THAT(capture.Texts(LogLevel::Error),
              ::testing::ElementsAre(
                  ::testing::HasSubstr("Postfilter coef beta=0.000000e+00 "
                                       "is out of range (0 < beta <=1.0)"),
                  ::testing::HasSubstr("beta=1.5")));
  // A narrow pair (0.3, 0.5) next to wide gaps: the inner values move, the
  // outer ones stay; m 2 changes nothing.
  EXPECT_TRUE(LSPPostfilter(in.data(), out.data(), 0.5f, 2, 4));
  // The outer frequencies w[1] and w[m] never move, and the inner ones keep their order.
  EXPECT_EQ(out[1], in[1]);
  EXPECT_EQ(out[4], in[4]);
  EXPECT_NE(out[2], in[2]);
  EXPECT_GT(out[2], out[1]);
  EXPECT_LT(out[3], out[4]);
  std::vector<float> two = {1, 0.3f, 0.5f};
  // Works in place, and with m 2 there are no inner frequencies to move.
  EXPECT_TRUE(LSPPostfilter(two.data(), two.data(), 0.5f, 2, 2));
  EXPECT_EQ(two, (std::vector<float>{1, 0.3f, 0.5f}));
}

TEST(LspVocoderTest, StageOneCascadeIsTheDirectRecursion) {
  const std::vector<double> a = VowelPredictor();
  SynthParams params;
  // alpha 0 leaves the frequency axis unwarped; gamma -1, stage 1 and postfilter coefficient 1
  // select the plain LSP all-pole filter.
  params.alpha = 0;
  params.gamma_stage = 1;
  params.gamma = -1;
  params.postfilter_coef = 1;
  params.fast_lsp2lpc = false;
  const int period = 200;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, kOrder, 16000, period, 1, false));
  EXPECT_TRUE(vocoder.line_spectral_pair_mode());
  const float gain = 1000;
  std::vector<float> frame = PredictorLspFrame(gain);
  // The first frame is filtered without output samples.
  vocoder.FilterFirstFrame(params, frame.data(), kOrder);
  std::vector<float> excitation(period, 0.0f);
  excitation[0] = 1;
  std::vector<int16_t> out(period);
  // FilterFirstFrame takes the frame through a non-const pointer, so a freshly built frame is
  // passed to the next call.
  frame = PredictorLspFrame(gain);
  vocoder.FilterNextFrame(params, frame.data(), kOrder, out.data(),
                          excitation.data());
  std::vector<double> y(period, 0.0);
  for (int n = 0; n < period; ++n) {
    double v = gain * excitation[n];
    // Reference recursion y[n] = gain x[n] - sum of a[k] y[n-k] for an impulse at n 0.
    for (int k = 1; k <= kOrder && k <= n; ++k) v -= a[k] * y[n - k];
    y[n] = v;
    // Output is compared with the truncated reference, allowing one count either way.
    EXPECT_NEAR(out[n], std::trunc(v), 1.01) << n;
  }
}

TEST(LspVocoderTest, InitializeChecks) {
  LogCapture capture;
  SynthParams params;
  params.gamma = -1;
  MlsaVocoder vocoder;
  params.postfilter_coef = 0;
  // Postfilter coefficients 0 and 1.5 are rejected, like in LSPPostfilter.
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 80, 1, false));
  params.postfilter_coef = 1.5f;
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 80, 1, false));
  params.postfilter_coef = 0.4f;
  // A stage of 17 is rejected.
  EXPECT_FALSE(vocoder.Initialize(params, 24, 16000, 80, 17, false));
  EXPECT_TRUE(vocoder.Initialize(params, 24, 16000, 80, 1, false));
  // Order 24 keeps fixed point.
  EXPECT_TRUE(vocoder.fixed_point());
  capture.Clear();
  // Order 107 falls back to floating point with a warning.
  EXPECT_TRUE(vocoder.Initialize(params, 107, 16000, 80, 1, false));
  EXPECT_FALSE(vocoder.fixed_point());
  EXPECT_THAT(capture.Texts(LogLevel::Warn),
              ::testing::ElementsAre(::testing::HasSubstr(
                  "Fixed point LSP conversion cannot be used for static "
                  "order of 36. Switching to floating point.")));
}

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
