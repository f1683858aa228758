// A natural cubic spline through the points of an InterpolatorBase (second
// derivative 0 at both ends), built in double precision; needs 3 points.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_SPLINES_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_SPLINES_H_

#include <memory>

#include "speech/tavo/engine/dsp/core/interpolator_base.h"

namespace speech {
namespace tavo {
namespace sigmod {

template <typename T>
class InterpolatorSplines {
 public:
  void Reset() { c_.reset(); }
  // Builds c: half the spline's second derivative at each point.
  bool Setup(const T* x, const T* y, int n);
  T Evaluate(const T* x, const T* y, int j, T at) const;

  // Half the second derivative at point i (after a successful Setup).
  double half_second_derivative(int i) const { return c_[i]; }

 private:
  std::unique_ptr<double[]> c_;
};

extern template class InterpolatorSplines<float>;
extern template class InterpolatorBase<float, InterpolatorSplines<float> >;

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_SPLINES_H_
