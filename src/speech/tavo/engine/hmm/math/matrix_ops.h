// A small dense float matrix with the product and the inverse that the
// speaker transforms need.
#ifndef SPEECH_TAVO_ENGINE_HMM_MATH_MATRIX_OPS_H_
#define SPEECH_TAVO_ENGINE_HMM_MATH_MATRIX_OPS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {
namespace hmm {
namespace math {

// Row-major, zero-filled on construction.
template <typename T>
struct Matrix {
  Matrix() = default;
  Matrix(uint32_t r, uint32_t c) { resize(r, c); }

  // New dimensions; the overlapping top-left part is kept, the rest zero.
  void resize(uint32_t new_rows, uint32_t new_cols);
  T* operator[](uint32_t r) { return data.data() + size_t{r} * cols; }
  const T* operator[](uint32_t r) const {
    return data.data() + size_t{r} * cols;
  }

  std::vector<T> data;
  uint32_t rows = 0;
  uint32_t cols = 0;
};

// z = x * y, accumulated in T; false, after an error line, when the inner
// dimensions differ.
template <typename T>
bool Multiply(const Matrix<T>& x, const Matrix<T>& y, Matrix<T>* z);

// The inverse of a square matrix through its singular value decomposition
// (in double precision); singular values below 1e-8 times the largest count
// as zero, so a singular matrix gets its pseudo-inverse. False, after an
// error line, for a matrix that is not square or not finite.
bool InvertSvd(const Matrix<float>& m, Matrix<float>* inverse);

extern template struct Matrix<float>;
extern template bool Multiply(const Matrix<float>&, const Matrix<float>&,
                              Matrix<float>*);

}  // namespace math
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_MATH_MATRIX_OPS_H_
