// Test helper: a window set from each window's coefficients (leftmost
// offset first), with its extents.
#ifndef SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_WINDOWS_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_WINDOWS_FOR_TEST_H_

#include <vector>

#include "speech/tavo/engine/hmm/core/dynamic_window.h"

namespace speech {
namespace tavo {
namespace hmm {

inline DynamicWindow Windows(const std::vector<std::vector<float>>& windows) {
  DynamicWindow w;
  for (const auto& coefficients : windows) w.AddWindow(coefficients);
  w.UpdateExtents();
  return w;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_WINDOWS_FOR_TEST_H_
