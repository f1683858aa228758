// Template bodies of interpolator_base.h.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_BASE_INL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_BASE_INL_H_

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/interpolator_base.h"

namespace speech {
namespace tavo {
namespace sigmod {

template <typename T, typename Kind>
bool InterpolatorBase<T, Kind>::Initialize(const std::vector<T>& x,
                                           const std::vector<T>& y) {
  if (x.size() != y.size()) {
    initialized_ = false;
    TAVO_ERROR(
        "InterpolatorBase::Initialize: xData size (%d) != yData size (%d)",
        static_cast<int>(x.size()), static_cast<int>(y.size()));
    return false;
  }
  return Initialize(x.data(), y.data(), static_cast<int>(x.size()));
}

template <typename T, typename Kind>
bool InterpolatorBase<T, Kind>::Initialize(const T* x, const T* y, int n) {
  // Cleared first, so any failure below leaves Interpolate returning 0; the pointers and sizes are
  // stored even then.
  initialized_ = false;
  kind_.Reset();
  x_ = x;
  y_ = y;
  n_ = n;
  last_ = n - 1;
  // The cached segment restarts at 0 on every set-up.
  cached_index_ = 0;
  if (n < 1) {
    TAVO_ERROR("InterpolatorBase::Initialize: no data points (%d)", n);
    return false;
  }
  for (int i = 0; i + 1 < n; ++i) {
    // Written as !(a < b) so that equal values and NaNs both fail.
    if (!(x[i] < x[i + 1])) {
      TAVO_ERROR(
          "InterpolatorBase::Initialize: xData are not ordered or contain "
          "equal values (X[%d] <= X[%d]) (%.5e <= %.5e)",
          i + 1, i, static_cast<double>(x[i + 1]), static_cast<double>(x[i]));
      return false;
    }
  }
  initialized_ = kind_.Setup(x, y, n);
  return initialized_;
}

template <typename T, typename Kind>
int InterpolatorBase<T, Kind>::Bisect(int lo, int hi, T x) const {
  // Narrows while keeping x_[lo] <= x < x_[hi]. For example, lo 0, hi 8 with x between x_[5] and
  // x_[6] tries mid 4, 6, then 5 and returns 5.
  while (lo + 1 < hi) {
    const int mid = (lo + hi) / 2;
    if (x < x_[mid]) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

template <typename T, typename Kind>
T InterpolatorBase<T, Kind>::Interpolate(T x) {
  if (!initialized_) return T(0);
  int& c = cached_index_;
  if (c < 0 || c > n_ - 2) {
    TAVO_ERROR(
        "InterpolatorBase:Interpolate: CachedIndex_ out of bounds [0, %d, %d]",
        c, n_ - 2);
  }
  // Moving down: tries the segment before the cached one, then returns y[0] below the range,
  // otherwise bisects over 0..c.
  if (x <= x_[c]) {
    if (c == 0) return y_[0];
    if (x >= x_[c - 1]) return Evaluate(c - 1, x);
    if (x <= x_[0]) {
      c = 0;
      return y_[0];
    }
    return Evaluate(Bisect(0, c, x), x);
  }
  // Moving up: tries the cached segment, then the next one, then returns y[n-1] past the range,
  // otherwise bisects over c..last.
  if (c >= last_) {
    c = last_;
    return y_[last_];
  }
  if (x <= x_[c + 1]) return Evaluate(c, x);
  if (c + 2 > last_) {
    // When c+1 is the final segment and x lies beyond it, the query clamps to y[n-1] and caches
    // the final segment.
    c = last_ - 1;
    return y_[last_];
  }
  if (x <= x_[c + 2]) return Evaluate(c + 1, x);
  if (x >= x_[last_]) {
    c = last_ - 1;
    return y_[last_];
  }
  return Evaluate(Bisect(c, last_, x), x);
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_BASE_INL_H_
