/*
 * Checks that a window set is usable: at least one window, bounds and coefficients for each,
 * bounds spanning offset 0, coefficient counts that match those bounds, and right bounds within
 * max_right_bound.
 */
#include "speech/tavo/engine/hmm/parameter_generator/window_coefficient.h"

#include <cstddef>

namespace speech {
namespace tavo {
namespace hmm {

bool WindowsAreConsistent(const DynamicWindow& windows) {
  // The size checks come first, so the loop never indexes past either vector.
  if (windows.num_windows < 1 ||
      windows.bounds.size() != static_cast<size_t>(windows.num_windows) ||
      windows.coefficients.size() != static_cast<size_t>(windows.num_windows)) {
    return false;
  }
  for (int d = 0; d < windows.num_windows; ++d) {
    const auto& bounds = windows.bounds[d];
    if (bounds.first > 0 || bounds.second < 0 ||
        windows.coefficients[d].size() !=
            static_cast<size_t>(bounds.second - bounds.first + 1) ||
        bounds.second > windows.max_right_bound) {
      return false;
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
