// One-dimensional interpolation of y(x) given at points with strictly
// increasing x. The interpolator borrows the caller's arrays (they must stay
// alive and unchanged while it is used) and remembers the segment of the last
// query, so queries in increasing or slowly moving order cost a comparison or
// two. Outside the points' range the nearest end value is returned.
//
// The second template argument evaluates on a segment: InterpolatorLinear
// (straight lines) or InterpolatorSplines (natural cubic spline). Used by one
// thread at a time: even Interpolate moves the cached segment.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_BASE_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_BASE_H_

#include <vector>

namespace speech {
namespace tavo {
namespace sigmod {

template <typename T, typename Kind>
class InterpolatorBase {
 public:
  InterpolatorBase() = default;

  // Fails (Error, false) when the sizes differ; otherwise as below.
  bool Initialize(const std::vector<T>& x, const std::vector<T>& y);
  // Fails (Error, false) over no points, when x is not strictly increasing
  // (a NaN fails too) or when the kind refuses the points.
  bool Initialize(const T* x, const T* y, int n);

  // The value at x; y[0] at or below x[0], y[n-1] at or above x[n-1]. After
  // a failed or missing set-up, 0.
  T Interpolate(T x);

  bool initialized() const { return initialized_; }

 private:
  // Sets the cached segment to j and evaluates on it.
  T Evaluate(int j, T x) {
    cached_index_ = j;
    return kind_.Evaluate(x_, y_, j, x);
  }
  // The segment of x within [lo, hi) by bisection.
  int Bisect(int lo, int hi, T x) const;

  bool initialized_ = false;
  int cached_index_ = 0;
  const T* x_ = nullptr;
  const T* y_ = nullptr;
  int n_ = 0;
  int last_ = -1;
  Kind kind_;
};

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_BASE_H_
