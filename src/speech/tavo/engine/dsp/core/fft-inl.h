// Template bodies of fft.h.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_FFT_INL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_FFT_INL_H_

#include <cmath>
#include <utility>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/djbfft-inl.h"
#include "speech/tavo/engine/dsp/core/fft.h"

namespace speech {
namespace tavo {

// Builds a symmetric Hann window with no zero endpoints, w[k] = 0.5 (1 - cos(2 pi (k+1)/(n+1))).
// For n = 3 it gives 0.5, 1, 0.5; an odd n writes its middle value twice.
template <typename T>
void hanning(unsigned n, std::vector<T>* w) {
  w->resize(n);
  const unsigned half = (n + 1) / 2;
  for (unsigned k = 0; k < half; ++k) {
    const T h = static_cast<T>(
        0.5 * (1.0 - std::cos(6.283185307179586 * (k + 1) / (n + 1.0))));
    (*w)[k] = h;
    (*w)[n - 1 - k] = h;
  }
}

namespace dsp {
namespace fft_internal {

inline bool IsSupportedSize(unsigned n) { return n >= 2 && (n & (n - 1)) == 0; }

// The checks shared by FFT and IFFT; pads the data when it is short.
template <typename T>
bool PrepareTransform(complex_vector<T>* data, const complex_vector<T>& work,
                      unsigned n, const char* size_message) {
  if (data->size() > n) {
    TAVO_ERROR("%s", size_message);
    return false;
  }
  if (!IsSupportedSize(n)) {
    TAVO_ERROR("FFT: size %u is not a power of two of at least 2", n);
    return false;
  }
  // The work buffer is needed only for the table-driven sizes; larger n runs in place.
  if (n <= 8192 && work.size() < n) {
    TAVO_ERROR("FFT: work size (%u) < size (%u)", work.size(), n);
    return false;
  }
  data->zeroPad(n);
  return true;
}

}  // namespace fft_internal

template <typename T>
bool FFT(complex_vector<T>* data, complex_vector<T>* work, unsigned n) {
  if (!fft_internal::PrepareTransform(data, *work, n,
                                      "FFT: data size > size")) {
    return false;
  }
  if (n <= 8192) {
    // The data serves as workspace and ends in split-radix order, so the natural-order result in
    // work is copied back.
    djbfft::FFT(data->data(), n, work->data());
    for (unsigned k = 0; k < n; ++k) (*data)[k] = (*work)[k];
  } else {
    fft_routine_classical(data->floats(), n, +1);
  }
  return true;
}

template <typename T>
bool IFFT(complex_vector<T>* data, complex_vector<T>* work, unsigned n) {
  if (!fft_internal::PrepareTransform(data, *work, n,
                                      "FFT: data size > fft_size")) {
    return false;
  }
  if (n <= 8192) {
    // The complex inverse takes split-radix input and sums unscaled, so each bin is scaled by 1/n
    // and scattered to its position; with n = 4, bin 1 goes to work[3].
    const int32_t* order = djbfft::ComplexOrderTable(n);
    const T scale = T(1) / static_cast<T>(n);
    for (unsigned k = 0; k < n; ++k) {
      cmplx<T>& slot = (*work)[order[k]];
      slot.re = (*data)[k].re * scale;
      slot.im = (*data)[k].im * scale;
    }
    djbfft::internal::ComplexInverse(work->data(), n);
    for (unsigned k = 0; k < n; ++k) (*data)[k] = (*work)[k];
  } else {
    fft_routine_classical(data->floats(), n, -1);
  }
  return true;
}

template <typename T>
void fft_routine_classical(T* data, unsigned n, int sign) {
  cmplx<T>* a = reinterpret_cast<cmplx<T>*>(data);
  // Bit-reversal permutation.
  for (unsigned i = 1, j = 0; i < n; ++i) {
    unsigned bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Butterfly stages, twiddles advanced by the trigonometric recurrence.
  for (unsigned span = 1; span < n; span *= 2) {
    const double theta = sign * 6.28318530717959 / (2.0 * span);
    const double s = std::sin(0.5 * theta);
    // wpr = cos(theta) - 1 and wpi = sin(theta), so the update below multiplies w by e^(i theta)
    // without calling cos at each step.
    const double wpr = -2.0 * s * s;
    const double wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (unsigned m = 0; m < span; ++m) {
      for (unsigned i = m; i < n; i += 2 * span) {
        const unsigned j = i + span;
        const double tr = wr * a[j].re - wi * a[j].im;
        const double ti = wr * a[j].im + wi * a[j].re;
        a[j].re = static_cast<T>(a[i].re - tr);
        a[j].im = static_cast<T>(a[i].im - ti);
        a[i].re = static_cast<T>(a[i].re + tr);
        a[i].im = static_cast<T>(a[i].im + ti);
      }
      const double old = wr;
      wr += wr * wpr - wi * wpi;
      wi += wi * wpr + old * wpi;
    }
  }
  if (sign < 0) {
    for (unsigned i = 0; i < 2 * n; ++i) data[i] /= static_cast<T>(n);
  }
  // The stages computed e^(+i sign); reversing 1 ... n-1 flips the sign.
  if (n > 3) {
    // Thus sign +1 yields the forward transform of the header's convention and sign -1 the inverse
    // scaled by 1/n, matching the djbfft path.
    for (unsigned k = 1; k < n - k; ++k) std::swap(a[k], a[n - k]);
  }
}

}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_FFT_INL_H_
