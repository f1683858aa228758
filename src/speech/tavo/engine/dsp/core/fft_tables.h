// Read-only tables of the split-radix FFTs, built by rule at compile time
// (constant-initialised, so they may be used before main).
//
// Twiddles: fftc4_roots<N>_ (float, N = 16 ... 8192) and fftc8_roots<N>_
// (double, N = 16 ... 512). Entry j-1 holds (cos 2 pi j/N, sin 2 pi j/N) for
// j = 1 ... N/4 - 1 when N <= 512 and for j = 1 ... N/8 - 1 when N >= 1024
// (the big passes rebuild the rest by symmetry).
//
// Split-radix order: P_1 = (0), P_2 = (0, 1); for N >= 4 positions
// 0 ... N/2-1 hold 2 P_{N/2}(p), positions N/2 + q hold (4 P_{N/4}(q) - 1)
// mod N and positions 3N/4 + q hold 4 P_{N/4}(q) + 1. map_djb2mat_c<N>[k] is
// the position that holds frequency k.
//
// Packed real layout of an N-point real spectrum X: float 0 holds X[0],
// float 1 X[N/2]; floats N/2 ... N-1 hold Z[p] = X[(4 P_{N/4}(p) - 1) mod N];
// floats 0 ... N/2-1 hold the packed layout of X'[m] = X[2m].
// map_djb2mat_r<N>[k-1] (k = 1 ... N/2-1) is the float index of the real part
// of bin k; a negative entry e means floats -e and -e+1 hold conj(X[k]).

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_FFT_TABLES_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_FFT_TABLES_H_

#include <cstdint>

#include "speech/tavo/engine/dsp/core/cmplx.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace djbfft {

extern const cmplx<float> (&fftc4_roots16_)[3];
extern const cmplx<float> (&fftc4_roots32_)[7];
extern const cmplx<float> (&fftc4_roots64_)[15];
extern const cmplx<float> (&fftc4_roots128_)[31];
extern const cmplx<float> (&fftc4_roots256_)[63];
extern const cmplx<float> (&fftc4_roots512_)[127];
extern const cmplx<float> (&fftc4_roots1024_)[127];
extern const cmplx<float> (&fftc4_roots2048_)[255];
extern const cmplx<float> (&fftc4_roots4096_)[511];
extern const cmplx<float> (&fftc4_roots8192_)[1023];

extern const cmplx<double> (&fftc8_roots16_)[3];
extern const cmplx<double> (&fftc8_roots32_)[7];
extern const cmplx<double> (&fftc8_roots64_)[15];
extern const cmplx<double> (&fftc8_roots128_)[31];
extern const cmplx<double> (&fftc8_roots256_)[63];
extern const cmplx<double> (&fftc8_roots512_)[127];

extern const int32_t (&map_djb2mat_c16)[16];
extern const int32_t (&map_djb2mat_c32)[32];
extern const int32_t (&map_djb2mat_c64)[64];
extern const int32_t (&map_djb2mat_c128)[128];
extern const int32_t (&map_djb2mat_c256)[256];
extern const int32_t (&map_djb2mat_c512)[512];
extern const int32_t (&map_djb2mat_c1024)[1024];
extern const int32_t (&map_djb2mat_c2048)[2048];
extern const int32_t (&map_djb2mat_c4096)[4096];
extern const int32_t (&map_djb2mat_c8192)[8192];

extern const int32_t (&map_djb2mat_r64)[31];
extern const int32_t (&map_djb2mat_r128)[63];
extern const int32_t (&map_djb2mat_r256)[127];
extern const int32_t (&map_djb2mat_r512)[255];
extern const int32_t (&map_djb2mat_r1024)[511];
extern const int32_t (&map_djb2mat_r2048)[1023];

// The twiddle table of size n for the element type T (float: 16 ... 8192,
// double: 16 ... 512), or null.
template <typename T>
const cmplx<T>* RootTable(unsigned n);

// The complex order table of size n (2 ... 8192, the sizes below 16 included),
// or null.
const int32_t* ComplexOrderTable(unsigned n);

// The real order table of size n (16 ... 2048, 16 and 32 included), or null.
const int32_t* RealOrderTable(unsigned n);

}  // namespace djbfft
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_FFT_TABLES_H_
