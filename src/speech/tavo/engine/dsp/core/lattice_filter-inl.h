// Template bodies of lattice_filter.h.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_LATTICE_FILTER_INL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_LATTICE_FILTER_INL_H_

#include <cstddef>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/lattice_filter.h"

namespace speech {
namespace tavo {
namespace sigmod {
namespace lattice_internal {

// One output sample of the order-p lattice (p >= 1) for input u.
template <typename T, typename C>
inline T Step(const C* c, int p, T* s, T u) {
  // Coefficient c[p-1-m] pairs with state slot s[m]. Each new backward error is written one slot
  // lower, into s[m-1], after that slot was last read, so the state slides down while f is
  // reduced. The final f is both the output and s[p-1]. Example: p = 2, c = {0.5, 0}, s = {0, 2},
  // u = 9 gives f = 9 − 0 − 0.5·2 = 8, s[0] = 2 + 0.5·8 = 6 and s[1] = 8.
  T f = u - c[p - 1] * s[0];
  for (int m = 1; m < p; ++m) {
    f -= c[p - 1 - m] * s[m];
    s[m - 1] = s[m] + c[p - 1 - m] * f;
  }
  s[p - 1] = f;
  return f;
}

// Running coefficients c (from k_start) and their per-sample increments.
template <typename C>
void StartRamp(const C* k_start, const C* k_end, int order, C step,
               std::vector<C>* c, std::vector<C>* delta) {
  c->assign(k_start, k_start + order);
  delta->resize(order);
  // With step = 1/(samples−1), applying delta samples−1 times takes c from k_start to k_end, up to
  // rounding.
  for (int j = 0; j < order; ++j) (*delta)[j] = step * (k_end[j] - k_start[j]);
}

template <typename C>
inline void AdvanceRamp(const std::vector<C>& delta, std::vector<C>* c) {
  // The ramp also advances after the last sample. c is local, so that last step is never used.
  for (size_t j = 0; j < delta.size(); ++j) (*c)[j] += delta[j];
}

}  // namespace lattice_internal

template <typename T, typename C>
bool AutoRegressiveVariableLatticeFilter(const T* x, int n, const C* k_start,
                                         const C* k_end, int order, T* state,
                                         T* y) {
  // An empty block returns before reading or writing the state or y.
  if (n < 1) return true;
  if (order < 1) {
    for (int i = 0; i < n; ++i) y[i] = x[i];
    return true;
  }
  // One sample uses k_start alone (no step towards k_end to divide by).
  const C step = n > 1 ? static_cast<C>(1.0 / (n - 1)) : C(0);
  std::vector<C> c, delta;
  lattice_internal::StartRamp(k_start, k_end, order, step, &c, &delta);
  for (int i = 0; i < n; ++i) {
    // Step reads x[i] before y[i] is written, so y may alias x.
    y[i] = lattice_internal::Step(c.data(), order, state, x[i]);
    lattice_internal::AdvanceRamp(delta, &c);
  }
  return true;
}

template <typename T, typename C>
bool AutoRegressiveVariableLatticeFilter(const std::vector<T>& x, int start,
                                         int end, C gain_start, C gain_end,
                                         const std::vector<C>& k_start,
                                         const std::vector<C>& k_end,
                                         std::vector<T>* state,
                                         std::vector<T>* y) {
  // All checks come before state is resized or y written, so a refused call changes nothing.
  if (k_start.size() != k_end.size()) {
    TAVO_ERROR("Reflection coefficients have different sizes (%d != %d)",
               static_cast<int>(k_start.size()),
               static_cast<int>(k_end.size()));
    return false;
  }
  // end is inclusive, so it must be below both sizes. end == x.size() is refused.
  if (start < 0 || end < start || static_cast<size_t>(end) >= y->size() ||
      static_cast<size_t>(end) >= x.size()) {
    TAVO_ERROR("incorrect start/end sample indices (%d, %d, respectively)",
               start, end);
    return false;
  }
  const int order = static_cast<int>(k_start.size());
  // Shrinking keeps the leading values. Growing pads with zeros.
  state->resize(order, T(0));
  const int steps = end - start;
  // Example: start 0, end 4, gains 1 to 2 gives steps = 4, a coefficient step of 0.25 and
  // gain_step 0.25, so the gains are 1, 1.25, 1.5, 1.75, 2. start == end gives one sample with
  // k_start and gain_start.
  const C step = steps > 0 ? static_cast<C>(1.0 / steps) : C(0);
  const C gain_step = steps > 0 ? (gain_end - gain_start) / steps : C(0);
  std::vector<C> c, delta;
  lattice_internal::StartRamp(k_start.data(), k_end.data(), order, step, &c,
                              &delta);
  C gain = gain_start;
  for (int i = 0; i <= steps; ++i) {
    const int t = start + i;
    // The input is read before (*y)[t] is written, so y may be the same vector as x.
    const T u = gain * x[t];
    (*y)[t] = order > 0
                  ? lattice_internal::Step(c.data(), order, state->data(), u)
                  : u;
    lattice_internal::AdvanceRamp(delta, &c);
    if (i < steps) gain += gain_step;
  }
  return true;
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_LATTICE_FILTER_INL_H_
