/*
 * Defines the float matrix's resize, a plain triple-loop product and an inverse built from Eigen's
 * Jacobi SVD in double precision. Multiply and InvertSvd both empty their output before resizing
 * it, so resize zero-fills it, and then they write every element. Matrix<float> and Multiply for
 * float are instantiated here to match the header's extern declarations.
 */
#include "speech/tavo/engine/hmm/math/matrix_ops.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace math {

template <typename T>
void Matrix<T>::resize(uint32_t new_rows, uint32_t new_cols) {
  // Only a same-shaped matrix that already has storage is left as it is.
  if (new_rows == rows && new_cols == cols && !data.empty()) return;
  std::vector<T> fresh(size_t{new_rows} * new_cols, T(0));
  // A 2x3 matrix resized to 3x2 keeps its top-left 2x2 block and zeroes the rest.
  const uint32_t keep_rows = rows < new_rows ? rows : new_rows;
  const uint32_t keep_cols = cols < new_cols ? cols : new_cols;
  for (uint32_t r = 0; r < keep_rows; ++r) {
    for (uint32_t c = 0; c < keep_cols; ++c) {
      fresh[size_t{r} * new_cols + c] = data[size_t{r} * cols + c];
    }
  }
  data.swap(fresh);
  rows = new_rows;
  cols = new_cols;
}

template <typename T>
bool Multiply(const Matrix<T>& x, const Matrix<T>& y, Matrix<T>* z) {
  if (x.cols != y.rows) {
    TAVO_ERROR("Wrong matrix dimensions!");
    return false;
  }
  // z must be distinct from x and y, because its contents are cleared before the product reads the
  // inputs.
  z->rows = 0;  // Nothing of the old contents is kept.
  z->cols = 0;
  z->data.clear();
  z->resize(x.rows, y.cols);
  for (uint32_t i = 0; i < x.rows; ++i) {
    for (uint32_t j = 0; j < y.cols; ++j) {
      T sum = T(0);
      for (uint32_t k = 0; k < x.cols; ++k) sum += x[i][k] * y[k][j];
      (*z)[i][j] = sum;
    }
  }
  return true;
}

bool InvertSvd(const Matrix<float>& m, Matrix<float>* inverse) {
  if (m.rows != m.cols) {
    TAVO_ERROR("Matrix inversion is only for square matrix");
    return false;
  }
  const uint32_t n = m.rows;
  Eigen::MatrixXd a(n, n);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      if (!std::isfinite(m[i][j])) {
        TAVO_ERROR("Matrix inversion of a matrix that is not finite");
        return false;
      }
      a(i, j) = m[i][j];
    }
  }
  Eigen::JacobiSVD<Eigen::MatrixXd> svd(
      a, Eigen::ComputeFullU | Eigen::ComputeFullV);
  const Eigen::VectorXd& w = svd.singularValues();
  double wmax = 0.0;
  for (Eigen::Index j = 0; j < w.size(); ++j) wmax = std::max(wmax, w(j));
  const double threshold = wmax * 1e-8;
  Eigen::VectorXd w_inverse(w.size());
  for (Eigen::Index j = 0; j < w.size(); ++j) {
    // The w > 0 test covers an all-zero matrix, whose threshold is 0: every value is dropped and
    // the result is zero. With values 4 and 1e-9 the threshold is 4e-8, so only 1/4 is kept.
    w_inverse(j) = w(j) > 0.0 && w(j) >= threshold ? 1.0 / w(j) : 0.0;
  }
  const Eigen::MatrixXd result =
      svd.matrixV() * w_inverse.asDiagonal() * svd.matrixU().transpose();
  inverse->rows = 0;
  inverse->cols = 0;
  inverse->data.clear();
  inverse->resize(n, n);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      (*inverse)[i][j] = static_cast<float>(result(i, j));
    }
  }
  return true;
}

template struct Matrix<float>;
template bool Multiply(const Matrix<float>&, const Matrix<float>&,
                       Matrix<float>*);

}  // namespace math
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
