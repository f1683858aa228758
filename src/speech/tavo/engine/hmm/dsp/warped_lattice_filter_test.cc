/*
 * Tests the warped-lattice filter at three levels: the mel-cepstrum to reflection conversion of
 * WarpedLatticeFilter, the per-sample AutoRegressiveWarpedLatticeFilter, and MlsaVocoder in
 * warped-lattice mode. The conversion is checked on flat and scaled cepstra, against a direct
 * cosine sum of its spectrum, and on rejected sizes. The sample filter is checked against the
 * plain lattice at lambda 0, with zero coefficients, and by its frequency response for the vowel.
 * The sample filter keeps its state in a vector its caller owns, so each test builds a fresh
 * zeroed one.
 */
#include "speech/tavo/engine/hmm/dsp/warped_lattice_filter.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/dsp/core/lattice_filter.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

// Initialize(8, 32) gives N = 64. An all-zero cepstrum makes every magnitude exp(0) = 1. Bins 0
// and 32 each add 1/64 to the spectrum and the 31 middle bins each add 2/64, so r[0] = 64/64 = 1
// and every other lag is 0. That makes every reflection coefficient 0 and the gain sqrt(1) = 1.
TEST(WarpedLatticeFilterTest, FlatAndDoubledCepstra) {
  WarpedLatticeFilter filter;
  ASSERT_TRUE(filter.Initialize(8, 32));
  std::vector<float> c(5, 0.0f);
  EXPECT_NEAR(filter.McepToReflection(c.data(), 4), 1.0f, 1e-6);
  EXPECT_NEAR(filter.autocorrelation()[0], 1.0, 1e-9);
  for (int t = 1; t < 64; ++t)
    EXPECT_NEAR(filter.autocorrelation()[t], 0, 1e-9);
  EXPECT_FLOAT_EQ(filter.predictor()[0], 1.0f);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(filter.target()[i], 0.0f, 1e-7);
    EXPECT_NEAR(filter.predictor()[i + 1], 0.0f, 1e-7);
  }
  // With c[0] = ln 2 every magnitude becomes 2 and every power 4, so r[0] = 4 and the gain is
  // sqrt(4) = 2. Bin 5 is one of the middle bins.
  c[0] = std::log(2.0f);
  EXPECT_NEAR(filter.McepToReflection(c.data(), 4), 2.0f, 1e-5);
  EXPECT_NEAR(filter.autocorrelation()[0], 4.0, 1e-5);
  EXPECT_NEAR(filter.spectrum()[5], 2.0f, 1e-6);
}

// Each lag is rebuilt as the inverse real DFT of the stored magnitudes squared. Bin 0 counts once,
// the Nyquist bin with sign (-1)^t, and the other bins twice with cos(2 pi k t / N), all divided
// by N. Matching this for every supported N checks both the order-table packing and the
// half-interleaved unpacking.
TEST(WarpedLatticeFilterTest, AutocorrelationIsTheCosineSum) {
  const std::vector<float> c = VowelMelCepstrum(24, 0.42f, 16000, 0);
  for (int n : {64, 128, 256, 512}) {
    SCOPED_TRACE(n);
    WarpedLatticeFilter filter;
    ASSERT_TRUE(filter.Initialize(20, n / 2));
    filter.McepToReflection(c.data(), 24);
    const float* p = filter.spectrum();
    for (int t = 0; t < n; ++t) {
      double sum =
          static_cast<double>(p[0] * p[0]) +
          (t % 2 == 0 ? 1 : -1) * static_cast<double>(p[n / 2] * p[n / 2]);
      for (int k = 1; k < n / 2; ++k) {
        sum += 2 * static_cast<double>(p[k] * p[k]) *
               std::cos(2 * M_PI * ((static_cast<long>(k) * t) % n) / n);
      }
      ASSERT_NEAR(filter.autocorrelation()[t], sum / n, 1e-9) << t;
    }
  }
}

// Order 1 is below 2 and order 256 is not below N = 256. Half 50 gives N = 100, which has no
// rotation, and half 512 gives N = 1024. After these refusals half_ is still 0, so the conversion
// finds no rotation for N = 0 and returns 0. Order 255 = N - 1 is the largest order accepted.
TEST(WarpedLatticeFilterTest, InitializeRefusesBadSizes) {
  WarpedLatticeFilter filter;
  EXPECT_FALSE(filter.Initialize(1, 128));
  EXPECT_FALSE(filter.Initialize(256, 128));
  EXPECT_FALSE(filter.Initialize(40, 50));
  EXPECT_FALSE(filter.Initialize(40, 512));
  std::vector<float> c(3, 0.0f);
  EXPECT_EQ(filter.McepToReflection(c.data(), 2), 0.0f);
  EXPECT_TRUE(filter.Initialize(255, 128));
}

// At lambda 0 each all-pass section is a plain unit delay, so the result must match
// AutoRegressiveVariableLatticeFilter on the same 200 seeded noise samples. That filter is given
// the same k as both of its coefficient sets.
TEST(WarpedLatticeSampleTest, LambdaZeroIsThePlainLattice) {
  const std::vector<float> k = {0.6f, -0.4f, 0.3f, -0.2f, 0.1f};
  std::vector<float> x(200);
  std::srand(3);
  for (float& v : x) v = static_cast<float>(std::rand()) / RAND_MAX - 0.5f;
  std::vector<float> state(5, 0.0f), plain_state, plain(200);
  sigmod::AutoRegressiveWarpedLatticeFilter<float> filter(5, 0.0f,
                                                          state.data());
  const bool filtered =
      sigmod::AutoRegressiveVariableLatticeFilter<float, float>(
          x, 0, 199, 1.0f, 1.0f, k, k, &plain_state, &plain);
  ASSERT_TRUE(filtered);
  for (int i = 0; i < 200; ++i) {
    EXPECT_NEAR(filter.ProcessSample(x[i], k.data()), plain[i], 1e-5) << i;
  }
}

// With every k zero the forward value stays y through all stages, so y = x for any lambda. The
// state still changes but never reaches the output.
TEST(WarpedLatticeSampleTest, ZeroCoefficientsPassTheInput) {
  const std::vector<float> k(4, 0.0f);
  for (float lambda : {0.0f, 0.42f, 0.77f}) {
    std::vector<float> state(4, 0.0f);
    sigmod::AutoRegressiveWarpedLatticeFilter<float> filter(4, lambda,
                                                            state.data());
    for (float x : {1.0f, -2.0f, 0.5f, 0.0f, 3.0f}) {
      EXPECT_FLOAT_EQ(filter.ProcessSample(x, k.data()), x);
    }
  }
}

// The impulse response of the lattice made from the vowel at alpha 0.42 has
// the magnitude exp(sum c_m cos(m warped w)) at the formants.
TEST(WarpedLatticeSampleTest, VowelResponseFollowsTheMelCepstrum) {
  const float alpha = 0.42f;
  const std::vector<float> c = VowelMelCepstrum(24, alpha, 16000, 0);
  WarpedLatticeFilter filter;
  ASSERT_TRUE(filter.Initialize(40, 128));
  // The impulse is scaled by the conversion's gain, so the response's level, not only its shape,
  // must match the mel-cepstrum. Order 40 with N = 256 is the warped-lattice mode's size.
  const float gain = filter.McepToReflection(c.data(), 24);
  std::vector<float> state(40, 0.0f);
  sigmod::AutoRegressiveWarpedLatticeFilter<float> lattice(40, alpha,
                                                           state.data());
  // 4096 samples leave time for the response to decay before its DFT is taken at the three formant
  // frequencies.
  const int n = 4096;
  std::vector<double> h(n);
  for (int i = 0; i < n; ++i) {
    h[i] = lattice.ProcessSample(i == 0 ? gain : 0.0f, filter.target());
  }
  for (double hz : {700.0, 1220.0, 2600.0}) {
    const double w = 2 * M_PI * hz / 16000;
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      re += h[i] * std::cos(w * i);
      im -= h[i] * std::sin(w * i);
    }
    const double got_db = 10 * std::log10(re * re + im * im);
    // 20 / ln 10 turns the natural-log magnitude into dB, to compare with the power in dB.
    const double want_db =
        20 / std::log(10.0) * MelCepstrumLogMagnitude(c, alpha, w);
    EXPECT_NEAR(got_db, want_db, 1.0) << hz;
  }
}

// In warped-lattice mode, a second frame with the same mel-cepstrum must keep the gain and target
// coefficients exactly. A unit impulse must then give more than 10 nonzero samples among the
// frame's 80.
TEST(WarpedLatticeVocoderTest, IdenticalFramesKeepTheCoefficients) {
  SynthParams params;
  params.mcep_wlf = true;
  params.postfilter_coef = 0;
  MlsaVocoder vocoder;
  ASSERT_TRUE(vocoder.Initialize(params, 24, 16000, 80, 0, true));
  EXPECT_TRUE(vocoder.warped_lattice_mode());
  const std::vector<float> vowel = VowelMelCepstrum(24, 0.42f, 16000, 6);
  std::vector<float> frame = vowel;
  vocoder.FilterFirstFrame(params, frame.data(), 24);
  const std::vector<float> k(vocoder.lattice().target(),
                             vocoder.lattice().target() + 40);
  const float gain = vocoder.lattice().gain();
  EXPECT_GT(gain, 0);
  std::vector<float> excitation(80, 0.0f);
  excitation[0] = 1;
  std::vector<int16_t> out(80);
  // The frame is reloaded from the vowel, so the second call sees the same values whatever the
  // first call left in the buffer.
  frame = vowel;
  vocoder.FilterNextFrame(params, frame.data(), 24, out.data(),
                          excitation.data());
  EXPECT_EQ(vocoder.lattice().gain(), gain);
  EXPECT_EQ(std::vector<float>(vocoder.lattice().target(),
                               vocoder.lattice().target() + 40),
            k);
  int nonzero = 0;
  for (int16_t s : out) nonzero += s != 0;
  EXPECT_GT(nonzero, 10);
}

}  // namespace
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
