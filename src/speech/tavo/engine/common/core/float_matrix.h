// A resizable row-major matrix of floats.
//
// The value in row r and column c is element r * cols() + c of data().
// Resizing keeps the values that lie in both the old and the new shape and
// sets every other cell to 0.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_FLOAT_MATRIX_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_FLOAT_MATRIX_H_

#include <cstddef>
#include <memory>

namespace speech {
namespace tavo {

class FloatMatrix {
 public:
  FloatMatrix() = default;
  FloatMatrix(const FloatMatrix& other);
  FloatMatrix& operator=(const FloatMatrix& other);
  FloatMatrix(FloatMatrix&& other) noexcept;
  FloatMatrix& operator=(FloatMatrix&& other) noexcept;
  ~FloatMatrix() = default;

  // Gives the matrix `rows` rows of `cols` values each.
  void resize(unsigned cols, unsigned rows);

  unsigned cols() const { return cols_; }
  unsigned rows() const { return rows_; }
  // Null before the first resize.
  float* data() { return data_.get(); }
  const float* data() const { return data_.get(); }

  // No bounds checks: `row` < rows() and `col` < cols().
  float& operator()(unsigned row, unsigned col) {
    return data_[static_cast<size_t>(row) * cols_ + col];
  }
  float operator()(unsigned row, unsigned col) const {
    return data_[static_cast<size_t>(row) * cols_ + col];
  }

 private:
  size_t size() const { return static_cast<size_t>(cols_) * rows_; }

  std::unique_ptr<float[]> data_;
  unsigned cols_ = 0;
  unsigned rows_ = 0;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_FLOAT_MATRIX_H_
