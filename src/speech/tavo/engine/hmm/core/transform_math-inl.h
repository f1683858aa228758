// The constrained linear transform of a diagonal Gaussian: blocks A and
// bias b stored in the model-space form act as mean' = A (mean - b) and
// covariance' = A diag(variance) A'.
#ifndef SPEECH_TAVO_ENGINE_HMM_CORE_TRANSFORM_MATH_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_CORE_TRANSFORM_MATH_INL_H_

#include <cmath>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/math/matrix_ops.h"
#include "speech/tavo/public/linear_transform.pb.h"

namespace speech {
namespace tavo {
namespace hmm {

// The dimension of a block of `values` values: the square root, truncated.
inline int BlockDimension(int values) {
  return static_cast<int>(std::sqrt(static_cast<double>(values)));
}

// Adapts `means` and `variances` (n values each) in place. Dimensions that
// no block covers keep their mean and variance. With `accurate_cov_diag`
// the variance is the reciprocal of the diagonal of the inverse transformed
// covariance (clamped to [1e-30, 1e30] before the reciprocal), else the
// diagonal of the transformed covariance. False, changing nothing, after
// error lines when the blocks do not fit, the bias length differs or the
// result is not finite.
template <typename T>
bool ApplyTransformCmllr(const LinearTransformProto& transform,
                         bool accurate_cov_diag, std::vector<T>* means,
                         std::vector<T>* variances) {
  const int n = static_cast<int>(variances->size());
  int covered = 0;
  for (const auto& block : transform.blocks()) {
    covered += BlockDimension(block.vals_size());
    if (covered > n) break;
  }
  if (covered > n || static_cast<int>(means->size()) != n) {
    TAVO_ERROR("Wrong dimensions when applying transformation");
    TAVO_ERROR("Failed to transform means!");
    return false;
  }
  if (transform.bias_size() != n) {
    TAVO_ERROR("Wrong bias size (xform bias dim: %d, vec dim: %d)!",
               transform.bias_size(), n);
    TAVO_ERROR("Failed to transform means!");
    return false;
  }
  // A: the blocks along the diagonal, identity where none reaches.
  math::Matrix<float> a(n, n);
  int offset = 0;
  for (const auto& block : transform.blocks()) {
    const int d = BlockDimension(block.vals_size());
    for (int i = 0; i < d; ++i) {
      for (int j = 0; j < d; ++j)
        a[offset + i][offset + j] = block.vals(i * d + j);
    }
    offset += d;
  }
  for (int i = covered; i < n; ++i) a[i][i] = 1.0f;
  math::Matrix<float> c(n, n);
  math::Matrix<float> a_transposed(n, n);
  for (int i = 0; i < n; ++i) {
    c[i][i] = static_cast<float>((*variances)[i]);
    for (int j = 0; j < n; ++j) a_transposed[i][j] = a[j][i];
  }
  math::Matrix<float> ac;
  math::Matrix<float> transformed;
  if (!math::Multiply(a, c, &ac) ||
      !math::Multiply(ac, a_transposed, &transformed)) {
    TAVO_ERROR("Failed to multiply matrices");
    TAVO_ERROR("Failed to transform variances!");
    return false;
  }
  if (accurate_cov_diag) {
    math::Matrix<float> inverse;
    if (!math::InvertSvd(transformed, &inverse)) {
      TAVO_ERROR("Failed to invert covariance matrix!");
      return false;
    }
    transformed = inverse;
  }
  std::vector<T> new_variances(n);
  for (int i = 0; i < n; ++i) {
    if (accurate_cov_diag) {
      double p = transformed[i][i];
      if (p > 1e30) p = 1e30;
      if (!(p >= 1e-30)) p = 1e-30;  // Negative values and NaN included.
      new_variances[i] = static_cast<T>(1.0f / static_cast<float>(p));
    } else {
      new_variances[i] = static_cast<T>(transformed[i][i]);
    }
  }
  std::vector<T> new_means(*means);
  std::vector<float> shifted(n);
  for (int i = 0; i < n; ++i) {
    shifted[i] = static_cast<float>((*means)[i]) - transform.bias(i);
  }
  offset = 0;
  for (const auto& block : transform.blocks()) {
    const int d = BlockDimension(block.vals_size());
    for (int i = 0; i < d; ++i) {
      float sum = 0.0f;
      for (int j = 0; j < d; ++j)
        sum += block.vals(i * d + j) * shifted[offset + j];
      new_means[offset + i] = static_cast<T>(sum);
    }
    offset += d;
  }
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(static_cast<double>(new_means[i])) ||
        !std::isfinite(static_cast<double>(new_variances[i]))) {
      TAVO_ERROR("Transformed density %d is not finite", i);
      return false;
    }
  }
  means->swap(new_means);
  variances->swap(new_variances);
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_CORE_TRANSFORM_MATH_INL_H_
