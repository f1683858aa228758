// Template bodies of artool.h.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_ARTOOL_INL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_ARTOOL_INL_H_

#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/artool.h"

namespace speech {
namespace tavo {
namespace sigmod {

// Runs the Levinson-Durbin recursion on autocorrelations r[0..order], filling a[0..order] with
// a[0] = 1 and reflection coefficients k[0..order-1], with a[1] = k[0] = -r[1]/r[0]. For example,
// order 1 with r = {2, 1} gives a = {1, -0.5}. On zero energy or a vanished error, the remaining
// coefficients are zeroed and the result is false; an order below 1 returns false with nothing
// written.
template <typename T>
bool LevinsonDurbin(int order, const T* r, T* a, T* k) {
  if (order < 1) return false;
  a[0] = 1;
  if (r[0] <= 0) {
    TAVO_WARN("LevinsonDurbin: zero energy");
    for (int i = 0; i < order; ++i) {
      a[i + 1] = 0;
      k[i] = 0;
    }
    return false;
  }
  std::vector<T> scratch(order + 1, T(0));
  T energy = r[0];
  k[0] = -r[1] / energy;
  a[1] = k[0];
  T num = r[1];
  for (int i = 1; i < order; ++i) {
    energy = energy + num * k[i - 1];
    // The negated test also catches NaN energy.
    if (!(energy > 0)) {
      // The predictor is already exact: nothing is left to divide by.
      TAVO_WARN("LevinsonDurbin: prediction error vanished at step %d", i);
      for (int j = i; j < order; ++j) {
        k[j] = 0;
        a[j + 1] = 0;
      }
      return false;
    }
    num = r[i + 1];
    for (int j = 0; j < i; ++j) num += r[j + 1] * a[i - j];
    k[i] = -num / energy;
    // The products go through scratch so that every a[i-j] read still sees the previous step's
    // coefficients.
    for (int j = 0; j < i; ++j) scratch[j] = k[i] * a[i - j];
    for (int j = 0; j < i; ++j) a[j + 1] += scratch[j];
    a[i + 1] = k[i];
  }
  return true;
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_ARTOOL_INL_H_
