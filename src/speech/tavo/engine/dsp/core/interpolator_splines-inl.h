// Template bodies of interpolator_splines.h.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_SPLINES_INL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_SPLINES_INL_H_

#include <cstdio>
#include <new>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/interpolator_splines.h"

namespace speech {
namespace tavo {
namespace sigmod {

template <typename T>
bool InterpolatorSplines<T>::Setup(const T* x, const T* y, int n) {
  c_.reset();
  if (n < 3) {
    std::string xs, ys;
    char buffer[64];
    for (int i = 0; i < n; ++i) {
      snprintf(buffer, sizeof(buffer), "%s%f", i ? " " : "",
               static_cast<double>(x[i]));
      xs += buffer;
      snprintf(buffer, sizeof(buffer), "%s%f", i ? " " : "",
               static_cast<double>(y[i]));
      ys += buffer;
    }
    TAVO_ERROR(
        "InterpolatorSplines: insufficient number of points (%d) for splines "
        "interpolation. At least 3 are needed. x_data = { %s }, y_data = { %s "
        "}",
        n, xs.c_str(), ys.c_str());
    return false;
  }
  std::unique_ptr<double[]> scratch(new (std::nothrow) double[3 * n]);
  if (scratch == nullptr) {
    TAVO_ERROR(
        "Splines:SetInternalState: cannot allocate temporary buffer (%ld "
        "bytes)",
        static_cast<long>(24) * n);
    return false;
  }
  std::unique_ptr<double[]> c(new (std::nothrow) double[n]);
  if (c == nullptr) {
    TAVO_ERROR(
        "InterpolatorSplines: not enough memory to allocate state buffer (%d "
        "elements)",
        n);
    return false;
  }
  // Tridiagonal system for c[1 ... n-2] (c[0] = c[n-1] = 0):
  // h(i-1) c[i-1] + 2 (h(i-1) + h(i)) c[i] + h(i) c[i+1] = rhs(i).
  // Forward elimination keeps the modified upper diagonal and right side.
  double* upper = scratch.get();
  double* rhs = scratch.get() + n;
  double* h = scratch.get() + 2 * n;
  for (int i = 0; i + 1 < n; ++i) {
    h[i] = static_cast<double>(x[i + 1]) - static_cast<double>(x[i]);
  }
  for (int i = 1; i + 1 < n; ++i) {
    const double slope_right = (static_cast<double>(y[i + 1]) - y[i]) / h[i];
    const double slope_left = (static_cast<double>(y[i]) - y[i - 1]) / h[i - 1];
    double diagonal = 2 * (h[i - 1] + h[i]);
    double right = 3 * (slope_right - slope_left);
    if (i > 1) {
      diagonal -= h[i - 1] * upper[i - 1];
      right -= h[i - 1] * rhs[i - 1];
    }
    upper[i] = h[i] / diagonal;
    rhs[i] = right / diagonal;
  }
  c[0] = 0;
  c[n - 1] = 0;
  for (int i = n - 2; i >= 1; --i) c[i] = rhs[i] - upper[i] * c[i + 1];
  c_ = std::move(c);
  return true;
}

template <typename T>
T InterpolatorSplines<T>::Evaluate(const T* x, const T* y, int j, T at) const {
  const double h = static_cast<double>(x[j + 1] - x[j]);
  const double t = static_cast<double>(at - x[j]);
  const double cj = c_[j], cn = c_[j + 1];
  const double value =
      y[j] + t * ((static_cast<double>(y[j + 1]) - y[j]) / h -
                  h * (cn + 2 * cj) / 3 + t * (cj + t * (cn - cj) / (3 * h)));
  return static_cast<T>(value);
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_INTERPOLATOR_SPLINES_INL_H_
