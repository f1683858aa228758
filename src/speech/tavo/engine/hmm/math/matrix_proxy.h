// A non-owning row-major view of a matrix owned elsewhere: row r starts at
// data + r * row length. Readers check the number of rows they may reach
// against what the owner holds.

#ifndef SPEECH_TAVO_ENGINE_HMM_MATH_MATRIX_PROXY_H_
#define SPEECH_TAVO_ENGINE_HMM_MATH_MATRIX_PROXY_H_

#include <cstddef>

namespace speech {
namespace tavo {
namespace hmm {

template <typename T>
struct MatrixProxy {
  MatrixProxy() = default;
  MatrixProxy(T* d, size_t cols, size_t row_count = 0)
      : data(d), row_length(cols), rows(row_count) {}

  T* operator[](size_t r) const { return data + r * row_length; }

  T* data = nullptr;
  size_t row_length = 0;
  // The number of rows behind data; 0 when the owner does not say.
  size_t rows = 0;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_MATH_MATRIX_PROXY_H_
