/*
 * Checks a stream's set-up before parameters are generated. It checks that the window set's sizes
 * and bounds agree, and that an optional GV model has targets for every static dimension.
 */
#include "speech/tavo/engine/hmm/parameter_generator/stream_checks.h"

#include <cstddef>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"

namespace speech {
namespace tavo {
namespace hmm {

bool WindowsAreConsistent(const DynamicWindow& windows) {
  if (windows.num_windows < 1 ||
      windows.bounds.size() != static_cast<size_t>(windows.num_windows) ||
      windows.coefficients.size() != static_cast<size_t>(windows.num_windows)) {
    return false;
  }
  for (int d = 0; d < windows.num_windows; ++d) {
    const auto& bounds = windows.bounds[d];
    // Every window must cover offset 0 and hold one coefficient per offset in its bounds, so
    // bounds (-1, 1) need 3 coefficients; a right bound above max_right_bound also fails.
    if (bounds.first > 0 || bounds.second < 0 ||
        windows.coefficients[d].size() !=
            static_cast<size_t>(bounds.second - bounds.first + 1) ||
        bounds.second > windows.max_right_bound) {
      return false;
    }
  }
  return true;
}

bool GvModelFits(const gv::Model* gv, int static_dim) {
  if (gv == nullptr) return true;
  // A model with more dimensions than the stream passes; only a shorter mean or variance vector
  // fails.
  if (gv->mean.size() < static_cast<size_t>(static_dim) ||
      gv->variance.size() < static_cast<size_t>(static_dim)) {
    TAVO_ERROR("GV model of %d dimensions for a stream of %d",
               static_cast<int>(gv->mean.size()), static_dim);
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
