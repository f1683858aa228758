// Piecewise linear regression of the voice-modification factor estimation.
// Not available on this platform: the call logs an Error and leaves both
// outputs as they were.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_PIECEWISE_LINEAR_REGRESSION_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_PIECEWISE_LINEAR_REGRESSION_H_

#include <vector>

namespace speech {
namespace tavo {
namespace sigmod {

void PiecewiseLinearRegressionEstimation(const std::vector<float>& x,
                                         const std::vector<float>& y,
                                         const std::vector<float>& breaks,
                                         std::vector<float>* slopes,
                                         std::vector<float>* intercepts);

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_PIECEWISE_LINEAR_REGRESSION_H_
