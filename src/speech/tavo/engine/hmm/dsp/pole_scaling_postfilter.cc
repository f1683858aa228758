/*
 * Scales the mel-cepstral coefficients of one frame by growing powers of a smoothed scale.
 * ApplyToFrameWithMatrix does all the work. It first shifts the two-value history, even when the
 * frame is then left alone. It derives sigma from the history, builds the weights e^(i sigma
 * factor) and applies them directly or through the spreading matrix, optionally bracketed by
 * adding and then removing the de-emphasis cepstrum. ApplyToFrame only supplies the built-in
 * identity matrix from BMatrix, and the caller must carry the history from frame to frame in frame
 * order.
 */
#include "speech/tavo/engine/hmm/dsp/pole_scaling_postfilter.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {

// Entry 0 is never read, because both de-emphasis loops start at index 1.
const float PoleScalingPostfilter::kMcepFilterCoefficients_[kTableSize] = {
    -1.1891177f,     -1.3248258f,    -0.3211548f,    -0.27162585f,
    -0.15979213f,    -0.123912126f,  -0.09054668f,   -0.071263686f,
    -0.05603929f,    -0.045214344f,  -0.036766116f,  -0.030263232f,
    -0.02509312f,    -0.02096144f,   -0.017610505f,  -0.014872612f,
    -0.012615868f,   -0.010743755f,  -0.009181129f,  -0.007870106f,
    -0.006765016f,   -0.0058296784f, -0.0050350768f, -0.0043577864f,
    -0.0037787438f,  -0.0032823405f, -0.0028557174f, -0.0024882257f,
    -0.002171003f,   -0.0018966423f, -0.0016589264f, -0.0014526186f,
    -0.0012732928f,  -0.0011171957f, -0.000981136f,  -0.00086239266f,
    -0.00075863965f, -0.0006678843f, -0.0005884158f, -0.00037853065f};

namespace {

// The member initialiser zeroes every value, then the constructor writes ones on the diagonal of
// the 40 x 40 row-major grid.
struct IdentityMatrix {
  IdentityMatrix() {
    for (int i = 0; i < PoleScalingPostfilter::kTableSize; ++i) {
      values[i * PoleScalingPostfilter::kTableSize + i] = 1.0f;
    }
  }
  float values[PoleScalingPostfilter::kTableSize *
               PoleScalingPostfilter::kTableSize] = {};
};

}  // namespace

const float* PoleScalingPostfilter::BMatrix() {
  // As a function-local static this is built on the first call with one-time construction
  // guaranteed by the language, and the pointer is never deleted, so the table lasts for the whole
  // program.
  static const IdentityMatrix* const matrix = new IdentityMatrix();
  return matrix->values;
}

PoleScalingPostfilter::PoleScalingPostfilter(bool matrix_mode, bool deemphasis,
                                             float factor)
    : matrix_mode_(matrix_mode), deemphasis_(deemphasis), factor_(factor) {
  if (matrix_mode_) {
    TAVO_WARN(
        "pole scaling: the spreading matrix is the identity; matrix mode "
        "scales each coefficient alone");
  }
}

void PoleScalingPostfilter::ApplyToFrame(int n, const std::vector<float>& scale,
                                         float* frame,
                                         std::vector<float>* history) const {
  ApplyToFrameWithMatrix(n, scale, frame, history, BMatrix());
}

void PoleScalingPostfilter::ApplyToFrameWithMatrix(
    int n, const std::vector<float>& scale, float* frame,
    std::vector<float>* history, const float* matrix) const {
  const float s = scale.empty() ? 0.0f : scale[0];
  // A history of the wrong size, an empty one included, is reset to zeros before it is read, so a
  // fresh vector works for the first frame.
  if (history->size() != 2) history->assign(2, 0.0f);
  // The shift happens before any frame check, so refused, null and one-coefficient frames still
  // advance the history.
  const float h0 = (*history)[0];
  const float h1 = (*history)[1];
  (*history)[0] = h1;
  (*history)[1] = s;
  // The weights are 0.15, 0.7 and 0.15, with the heaviest on h1, the previous scale: history {0.1,
  // -0.2} and scale 0.3 give 0.015 - 0.14 + 0.045 = -0.08.
  const float sigma = static_cast<float>(static_cast<double>(h0) * 0.15 +
                                         static_cast<double>(h1) * 0.7 +
                                         static_cast<double>(s) * 0.15);
  if (frame == nullptr || n < 2) return;
  // Only the de-emphasis and matrix modes index the 40-entry tables, so only they limit n; plain
  // scaling accepts any length.
  if (n > kTableSize && (deemphasis_ || matrix_mode_)) {
    TAVO_ERROR("pole scaling: %d coefficients, the tables hold %d", n,
               kTableSize);
    return;
  }
  const float step = sigma * factor_;
  // Each weight is computed in double and rounded to float; w[0] is 1 and frame[0] is never
  // touched.
  std::vector<float> w(n);
  for (int i = 0; i < n; ++i) {
    w[i] = static_cast<float>(
        std::exp(static_cast<double>(static_cast<float>(i) * step)));
  }
  // Adding the cepstrum here and subtracting it after scaling makes plain mode give w[i] (frame[i]
  // + c[i]) - c[i]; with sigma 0 every weight is 1 and the frame comes back unchanged up to
  // rounding.
  if (deemphasis_) {
    for (int i = 1; i < n; ++i) frame[i] += kMcepFilterCoefficients_[i];
  }
  if (!matrix_mode_) {
    for (int i = 1; i < n; ++i) frame[i] = w[i] * frame[i];
  } else {
    std::vector<float> u(n, 0.0f), sums(n, 0.0f);
    // u holds the change each coefficient would get under plain scaling, and frame[i] then gains
    // row i of the matrix times u, so the identity gives w[i] frame[i]. Rows use the fixed stride
    // kTableSize, not n, and row and column 0 are skipped.
    for (int j = 1; j < n; ++j) u[j] = (w[j] - 1) * frame[j];
    for (int i = 1; i < n; ++i) {
      float sum = 0;
      for (int j = 1; j < n; ++j) sum += matrix[i * kTableSize + j] * u[j];
      sums[i] = sum;
    }
    for (int i = 1; i < n; ++i) frame[i] += sums[i];
  }
  if (deemphasis_) {
    for (int i = 1; i < n; ++i) frame[i] -= kMcepFilterCoefficients_[i];
  }
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
