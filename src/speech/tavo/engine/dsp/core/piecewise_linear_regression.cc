/*
 * Provides the piecewise linear regression entry point with a body that only logs an error: all
 * five parameters go unread and both output vectors keep whatever the caller put in them.
 */
#include "speech/tavo/engine/dsp/core/piecewise_linear_regression.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace sigmod {

void PiecewiseLinearRegressionEstimation(const std::vector<float>&,
                                         const std::vector<float>&,
                                         const std::vector<float>&,
                                         std::vector<float>*,
                                         std::vector<float>*) {
  TAVO_ERROR(
      "piecewise linear regression is not supported in Kalmora - yet...");
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
