// Straight lines between the points of an InterpolatorBase.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_LINEAR_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_LINEAR_H_

#include "speech/tavo/engine/dsp/core/interpolator_base.h"

namespace speech {
namespace tavo {
namespace sigmod {

template <typename T>
class InterpolatorLinear {
 public:
  void Reset() {}
  bool Setup(const T*, const T*, int) { return true; }
  // The line through points j and j+1, at `at`.
  T Evaluate(const T* x, const T* y, int j, T at) const {
    return y[j] + (at - x[j]) * (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
  }
};

extern template class InterpolatorBase<float, InterpolatorLinear<float> >;

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_LINEAR_H_
