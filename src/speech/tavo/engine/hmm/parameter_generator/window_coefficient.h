// Window coefficients as the generators read them: 0 outside a window's
// bounds (an even window's missing coefficient included), so no offset
// reads past a window.
#ifndef SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_WINDOW_COEFFICIENT_H_
#define SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_WINDOW_COEFFICIENT_H_

#include "speech/tavo/engine/hmm/core/dynamic_window.h"

namespace speech {
namespace tavo {
namespace hmm {

inline float WindowCoefficient(const DynamicWindow& windows, int d,
                               int offset) {
  const auto& bounds = windows.bounds[d];
  if (offset < bounds.first || offset > bounds.second) return 0.0f;
  return windows.coefficient(d, offset);
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_WINDOW_COEFFICIENT_H_
