/*
 * Implements copying, moving and reshaping for the row-major matrix. Copies allocate exactly
 * cols*rows floats. Moves hand over the buffer and leave the source as an empty 0 by 0 matrix.
 * resize builds a zeroed buffer and copies the overlapping block row by row.
 */
#include "speech/tavo/engine/common/core/float_matrix.h"

#include <algorithm>
#include <utility>

namespace speech {
namespace tavo {

FloatMatrix::FloatMatrix(const FloatMatrix& other)
    : cols_(other.cols_), rows_(other.rows_) {
  // A source that was never resized has no buffer, so the copy stays empty as well.
  if (other.data_ != nullptr) {
    data_.reset(new float[size()]);
    std::copy(other.data_.get(), other.data_.get() + size(), data_.get());
  }
}

// The copy is built before anything is replaced, so a failed allocation leaves *this unchanged.
FloatMatrix& FloatMatrix::operator=(const FloatMatrix& other) {
  if (this != &other) {
    FloatMatrix copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// The source ends with null data and a 0 by 0 shape, which keeps size() consistent with data_.
FloatMatrix::FloatMatrix(FloatMatrix&& other) noexcept
    : data_(std::move(other.data_)),
      cols_(std::exchange(other.cols_, 0)),
      rows_(std::exchange(other.rows_, 0)) {}

FloatMatrix& FloatMatrix::operator=(FloatMatrix&& other) noexcept {
  data_ = std::move(other.data_);
  cols_ = std::exchange(other.cols_, 0);
  rows_ = std::exchange(other.rows_, 0);
  return *this;
}

void FloatMatrix::resize(unsigned cols, unsigned rows) {
  // An unchanged shape keeps the existing values. An empty matrix always allocates, even when
  // resized to 0 by 0.
  if (data_ != nullptr && cols == cols_ && rows == rows_) return;
  // The size is computed in size_t so that a large shape cannot wrap around
  // to a small allocation.
  std::unique_ptr<float[]> values(
      new float[static_cast<size_t>(cols) * rows]());
  // Rows are copied separately because the row stride changes with cols. For example, going from 3
  // columns by 2 rows to 2 columns by 3 rows keeps the first 2 values of rows 0 and 1, and row 2
  // stays zero.
  if (data_ != nullptr) {
    const unsigned keep_rows = std::min(rows, rows_);
    const unsigned keep_cols = std::min(cols, cols_);
    for (unsigned r = 0; r < keep_rows; ++r) {
      const float* from = data_.get() + static_cast<size_t>(r) * cols_;
      std::copy(from, from + keep_cols,
                values.get() + static_cast<size_t>(r) * cols);
    }
  }
  data_ = std::move(values);
  cols_ = cols;
  rows_ = rows;
}

}  // namespace tavo
}  // namespace speech
