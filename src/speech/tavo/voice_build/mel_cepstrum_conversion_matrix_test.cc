/*
 * Checks the conversion matrix. An unchanged shape must give the identity. Resonator envelopes
 * converted from 32 kHz, order 44, to 16 kHz, order 24, must stay close over 0 to 8 kHz. Variances
 * must stay non-negative through the squared matrix, and shapes Init cannot convert must be
 * refused.
 */
#include "speech/tavo/voice_build/mel_cepstrum_conversion_matrix.h"

#include <algorithm>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

const MelCepstrumShape kSource{44, 0.45, 32000};
const MelCepstrumShape kTarget{24, 0.42, 16000};

TEST(MelCepstrumConversionMatrixTest, SameShapeGivesTheIdentity) {
  for (const MelCepstrumShape& shape : {kSource, kTarget}) {
    MelCepstrumConversionMatrix matrix;
    ASSERT_TRUE(matrix.Init(shape, shape));
    ASSERT_EQ(matrix.rows(), shape.order + 1);
    ASSERT_EQ(matrix.columns(), shape.order + 1);
    for (int j = 0; j < matrix.rows(); ++j) {
      for (int i = 0; i < matrix.columns(); ++i) {
        // Off-diagonal terms must vanish to within 1e-6, since midpoint cosines of different
        // orders stay orthogonal.
        EXPECT_NEAR(matrix.at(j, i), i == j ? 1.0 : 0.0, 1e-6) << j << " " << i;
      }
    }
  }
}

TEST(MelCepstrumConversionMatrixTest, VowelEnvelopesKeepTheirLowBand) {
  struct Envelope {
    std::vector<double> formants;
    std::vector<double> bandwidths;
  };
  // a, e, i, o, u, a nasal, a fricative-like broad resonance.
  const Envelope kEnvelopes[] = {
      {{750, 1300, 2600, 3500}, {90, 110, 160, 250}},
      {{500, 1900, 2600, 3600}, {80, 120, 160, 250}},
      {{300, 2300, 3000, 3700}, {70, 130, 170, 250}},
      {{500, 900, 2500}, {80, 100, 150}},
      {{320, 800, 2400}, {70, 100, 150}},
      {{250, 1100, 2500}, {100, 200, 300}},
      {{5500}, {1500}},
  };
  MelCepstrumConversionMatrix matrix;
  ASSERT_TRUE(matrix.Init(kSource, kTarget));
  double sum = 0;
  double max = 0;
  for (const Envelope& e : kEnvelopes) {
    const std::vector<float> source =
        hmm::dsp::ResonatorMelCepstrum(e.formants, e.bandwidths, kSource.order,
                                       kSource.alpha, kSource.sample_rate, 4.0);
    const std::vector<double> converted =
        matrix.Apply(std::vector<double>(source.begin(), source.end()));
    const double d = LogSpectralDistance(
        std::vector<float>(converted.begin(), converted.end()), kTarget, source,
        kSource, 8000);
    sum += d;
    max = std::max(max, d);
    // Variances stay non-negative through the squared matrix.
    const std::vector<double> variances =
        matrix.Apply(std::vector<double>(source.size(), 0.01), 2);
    for (double v : variances) EXPECT_GE(v, 0.0);
  }
  const double mean = sum / (sizeof(kEnvelopes) / sizeof(kEnvelopes[0]));
  // Averaged over the seven envelopes, the mean must stay below 1.5 dB and the worst below 4 dB.
  EXPECT_LT(mean, 1.5);
  EXPECT_LT(max, 4.0);
  // The distance itself sees a changed spectrum.
  std::vector<float> flat(kTarget.order + 1, 0.0f);
  std::vector<float> louder = flat;
  louder[0] = 1.0f;  // 8.7 dB everywhere.
  // Raising c0 by 1 adds 1 to the natural log magnitude at every frequency, so the RMS is exactly
  // 20 / ln 10 ≈ 8.6859 dB.
  EXPECT_NEAR(LogSpectralDistance(louder, kTarget, flat, kTarget, 8000), 8.6859,
              1e-3);
}

TEST(MelCepstrumConversionMatrixTest, RefusesShapesItCannotConvert) {
  // The first pair swaps the fixtures, putting a 32000 Hz target against a 16000 Hz source.
  const MelCepstrumShape bad[][2] = {
      {kTarget, kSource},            // Target rate above source.
      {{44, 1.0, 32000}, kTarget},   // Warping outside (-1, 1).
      {kSource, {-1, 0.42, 16000}},  // Negative order.
      {kSource, {24, 0.42, 0}},      // No rate.
  };
  for (const auto& pair : bad) {
    MelCepstrumConversionMatrix matrix;
    EXPECT_FALSE(matrix.Init(pair[0], pair[1]));
  }
}

}  // namespace
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
