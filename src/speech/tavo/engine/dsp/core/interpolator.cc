/*
 * Explicitly instantiates for float the interpolator base with the linear and the spline kinds,
 * and the spline kind itself, compiling their bodies once here.
 */
#include "speech/tavo/engine/dsp/core/interpolator_base-inl.h"
#include "speech/tavo/engine/dsp/core/interpolator_linear.h"
#include "speech/tavo/engine/dsp/core/interpolator_splines-inl.h"

namespace speech {
namespace tavo {
namespace sigmod {

template class InterpolatorBase<float, InterpolatorLinear<float> >;
template class InterpolatorSplines<float>;
template class InterpolatorBase<float, InterpolatorSplines<float> >;

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
