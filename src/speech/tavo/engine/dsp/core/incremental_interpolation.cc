/*
 * Steps the float interpolator through its segments. SetSlope takes the difference to the next
 * value, and Advance moves to the next segment or, on the last one, rechecks its slope.
 * Interpolation returns values[index] plus the slope times j over the division count.
 */
#include "speech/tavo/engine/dsp/core/incremental_interpolation.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace dsp {

template <typename T>
T IncrementalLinearInterpolation1D<T>::Interpolation(unsigned j) const {
  if (divisions_ == 0) {
    TAVO_ERROR("Number of divisions is zero. You need to Interpolate first");
    return 0;
  }
  if (size_ == 0 || index_ > size_ - 1) {
    TAVO_ERROR("id %d out of bounds (size %d)", static_cast<int>(index_),
               static_cast<int>(size_));
    return 0;
  }
  // The fraction passes through index and back, as the tracks were made.
  const T index = static_cast<T>(index_);
  // Example: index 3, j 1, divisions 4 gives 3.25 - 3 = 0.25, rounded as at 3.25.
  const T fraction =
      (static_cast<T>(j) / static_cast<T>(divisions_) + index) - index;
  return values_[index_] + slope_ * fraction;
}

template <typename T>
void IncrementalLinearInterpolation1D<T>::SetSlope(int32_t divisions) {
  if (index_ + 1 < size_) {
    slope_ = values_[index_ + 1] - values_[index_];
    divisions_ = divisions;
    has_slope_ = true;
  }
}

template <typename T>
void IncrementalLinearInterpolation1D<T>::Advance(int32_t divisions) {
  if (index_ + 1 < size_) {
    ++index_;
    has_slope_ = false;
    SetSlope(divisions);
  } else {
    CheckSlope(divisions);
  }
}

template class IncrementalLinearInterpolation1D<float>;

}  // namespace dsp
}  // namespace tavo
}  // namespace speech
