// Fixed-size, table-driven, in-place split-radix FFTs (the conjugate-pair
// variant: twiddles w^j and w^-j) and the passes they are built from.
//
// Conventions: forward X[k] = sum_j x[j] e^(-2 pi i jk/N); every inverse here
// computes the unscaled sum with e^(+2 pi i jk/N). Complex forward transforms
// leave their result in split-radix order (fft_tables.h); complex inverses
// take that order and return natural order. Real forward transforms take N
// reals in half-interleaved order (float 2j = x[j], float 2j+1 = x[j + N/2])
// and leave the packed real layout (fft_tables.h); real inverses take the
// packed layout and return half-interleaved samples
//   x[t] = A[0] + (-1)^t A[N/2] + sum_{k=1}^{N/2-1} Re(A[k] e^(2 pi i kt/N)),
// so fed the forward spectrum of x they return (N/2) x[t] +
// (X[0] + (-1)^t X[N/2]) / 2: halve floats 0 and 1 first and multiply the
// result by 2/N to get x back.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_DJBFFT_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_DJBFFT_H_

#include "speech/tavo/engine/dsp/core/cmplx.h"
#include "speech/tavo/engine/dsp/core/fft_tables.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace djbfft {

// The members of the family (other (T, N) pairs are not instantiated):
//   FFT(cmplx<T>*), InvFFT(cmplx<T>*): float, N = 8, 16, 128, 256, 2048, 4096;
//   InvFFT(cmplx<double>*): N = 8, 16;
//   FFT(float*), InvFFT(float*): N = 1024;
//   InvFFT(double*): N = 16, 128, 256.
template <typename T, unsigned N>
class DJBFFT {
 public:
  static void FFT(cmplx<T>* data);
  static void InvFFT(cmplx<T>* data);
  static void FFT(T* data);
  static void InvFFT(T* data);
};

// Passes over 8n points in place, with the twiddle table of size 8n (float
// tables for float, the fftc8_ tables for double). The "big" passes serve
// 8n >= 1024 with the shorter tables of those sizes. The complex passes take
// 8n complex values, the real ones 8n reals.
template <typename T>
void fftc4_pass_(cmplx<T>* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftc4_passbig_(cmplx<T>* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftc4_unpass_(cmplx<T>* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftc4_unpassbig_(cmplx<T>* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftr4_pass_(T* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftr4_passbig_(T* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftr4_unpass_(T* data, const cmplx<T>* roots, unsigned n);
template <typename T>
void fftr4_unpassbig_(T* data, const cmplx<T>* roots, unsigned n);

// Forward transform of in[0..n-1] into out[0..n-1] in natural order, for
// n = 2, 4, ..., 8192; `in` is the workspace and ends in split-radix order.
// Any other n: returns false and touches nothing.
template <typename T>
bool FFT(cmplx<T>* in, unsigned n, cmplx<T>* out);

// Real transforms of n points in place, composed from the members and passes
// where no member exists: forward for float n = 1024, 2048; inverse for float
// n = 1024, 2048 and for double n = 16, 32, ..., 512. Any other n: false,
// nothing touched.
template <typename T>
bool RealFFT(T* data, unsigned n);
template <typename T>
bool RealInvFFT(T* data, unsigned n);

// Unpacks the packed real layout of an n-point spectrum (n = 16 ... 2048)
// into n/2 values: out[0] = (X[0], X[n/2]), out[k] = X[k] for
// k = 1 ... n/2-1. Returns false for other n.
template <typename T>
bool UnpackReal(const T* packed, unsigned n, cmplx<T>* out);

extern template void DJBFFT<float, 8>::FFT(cmplx<float>*);
extern template void DJBFFT<float, 8>::InvFFT(cmplx<float>*);
extern template void DJBFFT<float, 16>::FFT(cmplx<float>*);
extern template void DJBFFT<float, 16>::InvFFT(cmplx<float>*);
extern template void DJBFFT<float, 128>::FFT(cmplx<float>*);
extern template void DJBFFT<float, 128>::InvFFT(cmplx<float>*);
extern template void DJBFFT<float, 256>::FFT(cmplx<float>*);
extern template void DJBFFT<float, 256>::InvFFT(cmplx<float>*);
extern template void DJBFFT<float, 2048>::FFT(cmplx<float>*);
extern template void DJBFFT<float, 2048>::InvFFT(cmplx<float>*);
extern template void DJBFFT<float, 4096>::FFT(cmplx<float>*);
extern template void DJBFFT<float, 4096>::InvFFT(cmplx<float>*);
extern template void DJBFFT<double, 8>::InvFFT(cmplx<double>*);
extern template void DJBFFT<double, 16>::InvFFT(cmplx<double>*);
extern template void DJBFFT<float, 1024>::FFT(float*);
extern template void DJBFFT<float, 1024>::InvFFT(float*);
extern template void DJBFFT<double, 16>::InvFFT(double*);
extern template void DJBFFT<double, 128>::InvFFT(double*);
extern template void DJBFFT<double, 256>::InvFFT(double*);
extern template void fftc4_pass_<float>(cmplx<float>*, const cmplx<float>*,
                                        unsigned);
extern template void fftc4_passbig_<float>(cmplx<float>*, const cmplx<float>*,
                                           unsigned);
extern template void fftc4_unpass_<float>(cmplx<float>*, const cmplx<float>*,
                                          unsigned);
extern template void fftc4_unpass_<double>(cmplx<double>*, const cmplx<double>*,
                                           unsigned);
extern template void fftc4_unpassbig_<float>(cmplx<float>*, const cmplx<float>*,
                                             unsigned);
extern template void fftr4_pass_<float>(float*, const cmplx<float>*, unsigned);
extern template void fftr4_passbig_<float>(float*, const cmplx<float>*,
                                           unsigned);
extern template void fftr4_unpass_<float>(float*, const cmplx<float>*,
                                          unsigned);
extern template void fftr4_unpass_<double>(double*, const cmplx<double>*,
                                           unsigned);
extern template void fftr4_unpassbig_<float>(float*, const cmplx<float>*,
                                             unsigned);

extern template bool FFT<float>(cmplx<float>*, unsigned, cmplx<float>*);
extern template bool RealFFT<float>(float*, unsigned);
extern template bool RealInvFFT<float>(float*, unsigned);
extern template bool RealInvFFT<double>(double*, unsigned);
extern template bool UnpackReal<float>(const float*, unsigned, cmplx<float>*);
extern template bool UnpackReal<double>(const double*, unsigned,
                                        cmplx<double>*);

}  // namespace djbfft
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_DJBFFT_H_
