/*
 * Computes the LowShelfEqualizer's biquad coefficients for a sampling rate from a fixed corner,
 * shelf and output gain, and clears its filter state.
 */
#include "speech/tavo/engine/dsp/core/low_shelf_equalizer.h"

#include <cmath>

namespace speech {
namespace tavo {
namespace dsp {

void LowShelfEqualizer::Initialize(float sample_rate) {
  const float ratio = 800.0f / sample_rate;
  // w is the corner in radians per sample, e.g. 2π·0.05 at 16 kHz.
  const double w = 2.0 * M_PI * ratio;
  const double s = std::sin(w);
  const double c = std::cos(w);
  const double a = 0.5011872198702075;
  const double a_plus = 1.5011872198702076;
  const double a_minus = -0.49881278012979247;
  const double two_a = 1.002374439740415;
  const double q = 1.4158915493359052;
  // The feed-forward terms c0 to c2 are scaled by 5.5. All five terms are divided by a0. c3 and c4
  // are the negated feedback terms, so Process can add every product.
  const double a0 = a_plus + a_minus * c + q * s;
  c0_ = static_cast<float>(5.5 * a * (a_plus - a_minus * c + q * s) / a0);
  c1_ = static_cast<float>(5.5 * two_a * (a_minus - a_plus * c) / a0);
  c2_ = static_cast<float>(5.5 * a * (a_plus - a_minus * c - q * s) / a0);
  c3_ = static_cast<float>(2.0 * (a_minus + a_plus * c) / a0);
  c4_ = static_cast<float>(-(a_plus + a_minus * c - q * s) / a0);
  // Clearing the state makes a re-initialised filter start from silence.
  x1_ = x2_ = y0_ = y1_ = y2_ = 0;
}

}  // namespace dsp
}  // namespace tavo
}  // namespace speech
