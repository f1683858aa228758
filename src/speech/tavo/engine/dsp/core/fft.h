// Natural-order FFTs over complex vectors, the classical radix-2 routine they
// fall back to above 8192 points, and the Hann window.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_FFT_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_FFT_H_

#include <vector>

#include "speech/tavo/engine/dsp/core/cmplx.h"

namespace speech {
namespace tavo {

// Resizes *w to n and fills it with h[k] = 0.5 (1 - cos(2 pi (k+1)/(n+1))),
// a Hann window without zero end points, symmetric.
template <typename T>
void hanning(unsigned n, std::vector<T>* w);

namespace dsp {

// Replaces *data by its n-point forward transform (e^(-i), unscaled) in
// natural order. A data count below n is zero-padded first. `work` supplies
// scratch space of at least n values (its values are overwritten, its count
// unchanged). Logs an Error and returns false, changing nothing, when the data
// count exceeds n, n is not a power of two of at least 2, or work is short.
template <typename T>
bool FFT(complex_vector<T>* data, complex_vector<T>* work, unsigned n);

// The same for the inverse transform (e^(+i), divided by n).
template <typename T>
bool IFFT(complex_vector<T>* data, complex_vector<T>* work, unsigned n);

// In-place radix-2 transform of n complex values stored as 2n interleaved
// values, natural order in and out; n a power of two. sign +1: forward,
// unscaled; sign -1: inverse, divided by n.
template <typename T>
void fft_routine_classical(T* data, unsigned n, int sign);

extern template bool FFT<float>(complex_vector<float>*, complex_vector<float>*,
                                unsigned);
extern template bool IFFT<float>(complex_vector<float>*, complex_vector<float>*,
                                 unsigned);
extern template void fft_routine_classical<float>(float*, unsigned, int);

}  // namespace dsp

extern template void hanning<float>(unsigned, std::vector<float>*);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_FFT_H_
