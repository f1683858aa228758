/*
 * Builds, checks and applies a linear mel-cepstrum conversion. Init validates both shapes, then
 * fills a rows × columns matrix by midpoint quadrature. At each point on the target's warped axis,
 * it finds the matching source warped frequency and adds every source cosine, weighted by each
 * target cosine, into the rows. Apply multiplies a vector by the matrix or by its element powers,
 * and LogSpectralDistance measures results in dB.
 */
#include "speech/tavo/voice_build/mel_cepstrum_conversion_matrix.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

// Quadrature points on the target's warped axis; far above any order used,
// which also makes the matrix exactly the identity when nothing changes
// (the midpoint rule keeps cosines of different orders orthogonal).
constexpr int kPoints = 4096;

bool ShapeIsValid(const MelCepstrumShape& shape, const char* side) {
  // The negated comparisons make a NaN warping or rate fail too.
  if (shape.order < 0 || shape.order > 1000 || !(shape.alpha > -1.0) ||
      !(shape.alpha < 1.0) || !(shape.sample_rate > 0.0)) {
    TAVO_ERROR(
        "Mel-cepstrum conversion: the %s order %d, warping %g or rate %g "
        "is out of range",
        side, shape.order, shape.alpha, shape.sample_rate);
    return false;
  }
  return true;
}

}  // namespace

bool MelCepstrumConversionMatrix::Init(const MelCepstrumShape& source,
                                       const MelCepstrumShape& target) {
  if (!ShapeIsValid(source, "source") || !ShapeIsValid(target, "target")) {
    return false;
  }
  if (target.sample_rate > source.sample_rate) {
    TAVO_ERROR(
        "Mel-cepstrum conversion: target rate %g is above source rate %g",
        target.sample_rate, source.sample_rate);
    return false;
  }
  rows_ = target.order + 1;
  columns_ = source.order + 1;
  values_.assign(static_cast<size_t>(rows_) * columns_, 0.0);
  // At most 1 after the check above; 16000 / 32000 = 0.5 maps the target band onto the lower half
  // of the source band.
  const double rate_ratio = target.sample_rate / source.sample_rate;
  std::vector<double> source_cos(columns_);
  for (int k = 0; k < kPoints; ++k) {
    // theta on the target's warped axis; w its linear target frequency; the
    // same physical frequency on the source's linear and warped axes.
    const double theta = M_PI * (k + 0.5) / kPoints;
    const double w = hmm::dsp::WarpedFrequency(theta, -target.alpha);
    const double source_theta =
        hmm::dsp::WarpedFrequency(w * rate_ratio, source.alpha);
    for (int i = 0; i < columns_; ++i) {
      source_cos[i] = std::cos(i * source_theta);
    }
    for (int j = 0; j < rows_; ++j) {
      // Midpoint rule for the cosine coefficient (1/π)∫f(θ)cos(jθ)dθ: dθ = π/kPoints turns 1/π
      // into 1/kPoints, doubled for j > 0.
      const double weight =
          std::cos(j * theta) * (j == 0 ? 1.0 : 2.0) / kPoints;
      double* row = &values_[static_cast<size_t>(j) * columns_];
      for (int i = 0; i < columns_; ++i) row[i] += weight * source_cos[i];
    }
  }
  return true;
}

std::vector<double> MelCepstrumConversionMatrix::Apply(
    const std::vector<double>& in, int power) const {
  std::vector<double> out(rows_, 0.0);
  for (int j = 0; j < rows_; ++j) {
    double sum = 0;
    // A shorter `in` acts as zero-padded; extra values are ignored.
    for (int i = 0; i < columns_ && i < static_cast<int>(in.size()); ++i) {
      const double t = at(j, i);
      double factor = t;
      // Any other power uses T's elements as they are.
      if (power == 2) factor = t * t;
      if (power == 4) factor = t * t * t * t;
      sum += factor * in[i];
    }
    out[j] = sum;
  }
  return out;
}

double LogSpectralDistance(const std::vector<float>& a,
                           const MelCepstrumShape& a_shape,
                           const std::vector<float>& b,
                           const MelCepstrumShape& b_shape, double band_hz,
                           int points) {
  // Converts a natural-log magnitude to dB: 20 / ln 10 ≈ 8.6859.
  constexpr double kDecibels = 20.0 / M_LN10;
  double sum = 0;
  for (int k = 0; k < points; ++k) {
    const double hz = band_hz * (k + 0.5) / points;
    const double la = hmm::dsp::MelCepstrumLogMagnitude(
        a, a_shape.alpha, 2 * M_PI * hz / a_shape.sample_rate);
    const double lb = hmm::dsp::MelCepstrumLogMagnitude(
        b, b_shape.alpha, 2 * M_PI * hz / b_shape.sample_rate);
    const double d = kDecibels * (la - lb);
    sum += d * d;
  }
  return std::sqrt(sum / points);
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
