// Template bodies of djbfft.h.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_DJBFFT_INL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_DJBFFT_INL_H_

#include <cmath>
#include <type_traits>
#include <utility>

#include "speech/tavo/engine/dsp/core/djbfft.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace djbfft {
namespace internal {

// The butterflies must be inlined into the pass loops; without the hint the
// compiler leaves them as calls and the transforms run several times slower.
#define TAVO_DJBFFT_INLINE inline __attribute__((always_inline))

// cos(pi/4) = sin(pi/4), the twiddle at j = n for the big tables and at j = 1 for 8 points; the
// float literal is that value rounded to float.
template <typename T>
constexpr T SqrtHalf() {
  return std::is_same<T, float>::value ? static_cast<T>(0.70710677f)
                                       : static_cast<T>(0.70710678118654752);
}

// Calls op(j, w_j) for j = 0 ... 2n-1 with w_j = e^(2 pi i j/8n) read from
// the table of size 8n; the big reading takes the table of n-1 entries and
// rebuilds the upper half by w_j = i conj(w_(2n-j)).
template <typename T, typename Op>
TAVO_DJBFFT_INLINE void ForEachTwiddle(const cmplx<T>* roots, unsigned n,
                                       bool big, Op op) {
  // w_0 = 1 is never stored, so table entry j-1 holds w_j.
  op(0u, T(1), T(0));
  if (!big) {
    for (unsigned j = 1; j < 2 * n; ++j)
      op(j, roots[j - 1].re, roots[j - 1].im);
    return;
  }
  // In the big reading only w_1 ... w_(n-1) come from the table, and w_n is e^(i pi/4) =
  // (SqrtHalf, SqrtHalf).
  for (unsigned j = 1; j < n; ++j) op(j, roots[j - 1].re, roots[j - 1].im);
  op(n, SqrtHalf<T>(), SqrtHalf<T>());
  for (unsigned j = n + 1; j < 2 * n; ++j) {
    // i conj(w) = i (re - i im) = im + i re, hence the swapped parts; for example, n = 128 and j =
    // 129 read entry 126, which is w_127.
    const cmplx<T>& w = roots[2 * n - j - 1];
    op(j, w.im, w.re);
  }
}

// The twiddles of an N-point pass: the tables from 16 points up, constants
// below.
template <typename T, unsigned N, typename Op>
TAVO_DJBFFT_INLINE void TwiddlesFor(Op op) {
  // Sizes 4 and 8 need only w_0 and w_1, so they use no table.
  if constexpr (N == 4) {
    op(0u, T(1), T(0));
  } else if constexpr (N == 8) {
    op(0u, T(1), T(0));
    op(1u, SqrtHalf<T>(), SqrtHalf<T>());
  } else {
    static_assert(std::is_same<T, float>::value || N <= 512,
                  "double twiddle tables go up to 512 points");
    // N = 1024 gives n = 128 and the big reading over 256 twiddles; N = 256 gives n = 32 and 64
    // twiddles read straight from the table.
    ForEachTwiddle<T>(RootTable<T>(N), N / 8, N >= 1024, op);
  }
}

// One forward butterfly at offset j of an array with quarter length q.
struct ForwardButterfly {
  template <typename T>
  static TAVO_DJBFFT_INLINE void Apply(cmplx<T>* a, unsigned q, unsigned j,
                                       T wr, T wi) {
    // These are the four points j, j+q, j+2q and j+3q. Sums go back into the first two quarters,
    // which then hold the input of the half-size transform. The twisted differences go into the
    // last two quarters, each the input of a quarter-size transform.
    cmplx<T>* p0 = a + j;
    cmplx<T>* p1 = p0 + q;
    cmplx<T>* p2 = p1 + q;
    cmplx<T>* p3 = p2 + q;
    const T dr = p0->re - p2->re, di = p0->im - p2->im;
    const T er = p1->re - p3->re, ei = p1->im - p3->im;
    p0->re += p2->re;
    p0->im += p2->im;
    p1->re += p3->re;
    p1->im += p3->im;
    // u = d + i e, v = d - i e; u w and v conj(w).
    const T ur = dr - ei, ui = di + er;
    const T vr = dr + ei, vi = di - er;
    p2->re = ur * wr - ui * wi;
    p2->im = ur * wi + ui * wr;
    p3->re = vr * wr + vi * wi;
    p3->im = vi * wr - vr * wi;
  }
};

// The transpose of ForwardButterfly.
struct InverseButterfly {
  template <typename T>
  static TAVO_DJBFFT_INLINE void Apply(cmplx<T>* a, unsigned q, unsigned j,
                                       T wr, T wi) {
    // Runs ForwardButterfly's steps backwards with conjugate twiddles and no scaling.
    cmplx<T>* p0 = a + j;
    cmplx<T>* p1 = p0 + q;
    cmplx<T>* p2 = p1 + q;
    cmplx<T>* p3 = p2 + q;
    // u = a2 conj(w), v = a3 w.
    const T ur = p2->re * wr + p2->im * wi, ui = p2->im * wr - p2->re * wi;
    const T vr = p3->re * wr - p3->im * wi, vi = p3->re * wi + p3->im * wr;
    const T sr = ur + vr, si = ui + vi;
    const T tr = ur - vr, ti = ui - vi;
    const T a0r = p0->re, a0i = p0->im, a1r = p1->re, a1i = p1->im;
    p0->re = a0r + sr;
    p0->im = a0i + si;
    p2->re = a0r - sr;
    p2->im = a0i - si;
    // a1 - i t and a1 + i t.
    p1->re = a1r + ti;
    p1->im = a1i - tr;
    p3->re = a1r - ti;
    p3->im = a1i + tr;
  }
};

// One real forward step at m of an array of 4q reals.
struct RealForwardStep {
  template <typename T>
  static TAVO_DJBFFT_INLINE void Apply(T* a, unsigned q, unsigned m, T wr,
                                       T wi) {
    // With N = 4q reals, lo walks pairs in the lower half and hi the matching pairs in the upper
    // half. Sums stay in the lower half as the input of the N/2 real transform, and the rotated
    // differences (d0 + i d1) w become the N/4 complex values of the upper half.
    T* lo = a + 2 * m;
    T* hi = a + 2 * q + 2 * m;
    const T d0 = lo[0] - lo[1], d1 = hi[0] - hi[1];
    lo[0] += lo[1];
    lo[1] = hi[0] + hi[1];
    hi[0] = d0 * wr - d1 * wi;
    hi[1] = d0 * wi + d1 * wr;
  }
};

// The transpose of RealForwardStep.
struct RealInverseStep {
  template <typename T>
  static TAVO_DJBFFT_INLINE void Apply(T* a, unsigned q, unsigned m, T wr,
                                       T wi) {
    T* lo = a + 2 * m;
    T* hi = a + 2 * q + 2 * m;
    // Rotates the upper pair back by conj(w) before spreading sums and differences to both halves.
    const T d0 = hi[0] * wr + hi[1] * wi;
    const T d1 = hi[1] * wr - hi[0] * wi;
    const T e0 = lo[0], e1 = lo[1];
    lo[0] = e0 + d0;
    lo[1] = e0 - d0;
    hi[0] = e1 + d1;
    hi[1] = e1 - d1;
  }
};

// One pass of Step over 8n points with the table of size 8n.
template <typename Step, typename T, typename D>
TAVO_DJBFFT_INLINE void Pass(D* data, const cmplx<T>* roots, unsigned n,
                             bool big) {
  // q = 2n, so the 2n calls cover every position of one quarter of 8n points.
  ForEachTwiddle<T>(roots, n, big, [data, n](unsigned j, T wr, T wi) {
    Step::Apply(data, 2 * n, j, wr, wi);
  });
}

// One pass of Step over N points with the twiddles of that size.
template <typename Step, typename T, unsigned N, typename D>
TAVO_DJBFFT_INLINE void PassFor(D* data) {
  // Same as Pass, but with the size known at compile time, so TwiddlesFor chooses the twiddle
  // source.
  TwiddlesFor<T, N>(
      [data](unsigned j, T wr, T wi) { Step::Apply(data, N / 4, j, wr, wi); });
}

// Transforms of N points composed at compile time.
template <typename T, unsigned N>
struct SplitRadix {
  // Works in place: a butterfly pass over all N points, quarter transforms of the last two
  // quarters, then the half transform of the first half. The result is left in a permuted order
  // that FFT undoes with ComplexOrderTable.
  static void Forward(cmplx<T>* a) {
    PassFor<ForwardButterfly, T, N>(a);
    SplitRadix<T, N / 4>::Forward(a + N / 2);
    SplitRadix<T, N / 4>::Forward(a + 3 * N / 4);
    SplitRadix<T, N / 2>::Forward(a);
  }
  static void Inverse(cmplx<T>* a) {
    // Runs Forward's steps in exactly reverse order, so each pass sees the data that Forward's
    // matching pass produced.
    SplitRadix<T, N / 2>::Inverse(a);
    SplitRadix<T, N / 4>::Inverse(a + N / 2);
    SplitRadix<T, N / 4>::Inverse(a + 3 * N / 4);
    PassFor<InverseButterfly, T, N>(a);
  }
  // For N reals: the real pass, then the N/2-point real transform of the lower half and the
  // N/4-point complex transform of the upper half.
  static void RealForward(T* a) {
    PassFor<RealForwardStep, T, N>(a);
    SplitRadix<T, N / 2>::RealForward(a);
    SplitRadix<T, N / 4>::Forward(reinterpret_cast<cmplx<T>*>(a + N / 2));
  }
  static void RealInverse(T* a) {
    SplitRadix<T, N / 4>::Inverse(reinterpret_cast<cmplx<T>*>(a + N / 2));
    SplitRadix<T, N / 2>::RealInverse(a);
    PassFor<RealInverseStep, T, N>(a);
  }
};

template <typename T>
struct SplitRadix<T, 1> {
  // One point is its own transform; this ends the quarter recursion of the 4-point case.
  static void Forward(cmplx<T>*) {}
  static void Inverse(cmplx<T>*) {}
};

template <typename T>
struct SplitRadix<T, 2> {
  // Sum and difference; Inverse repeats it unscaled, so Inverse after Forward doubles both values.
  static void Forward(cmplx<T>* a) {
    const cmplx<T> a0 = a[0];
    a[0].re = a0.re + a[1].re;
    a[0].im = a0.im + a[1].im;
    a[1].re = a0.re - a[1].re;
    a[1].im = a0.im - a[1].im;
  }
  static void Inverse(cmplx<T>* a) { Forward(a); }
  // Two reals are handled the same way. No RealForward exists for 1 point, and the 4-point real
  // transform needs only this 2-point one.
  static void RealForward(T* a) {
    const T a0 = a[0];
    a[0] = a0 + a[1];
    a[1] = a0 - a[1];
  }
  static void RealInverse(T* a) { RealForward(a); }
};

// Calls f(std::integral_constant<unsigned, N>) for n = N, a power of two
// from 2 to 8192; returns false for any other n.
template <typename F>
inline bool WithSize(unsigned n, F f) {
  switch (n) {
    case 2:
      f(std::integral_constant<unsigned, 2>());
      return true;
    case 4:
      f(std::integral_constant<unsigned, 4>());
      return true;
    case 8:
      f(std::integral_constant<unsigned, 8>());
      return true;
    case 16:
      f(std::integral_constant<unsigned, 16>());
      return true;
    case 32:
      f(std::integral_constant<unsigned, 32>());
      return true;
    case 64:
      f(std::integral_constant<unsigned, 64>());
      return true;
    case 128:
      f(std::integral_constant<unsigned, 128>());
      return true;
    case 256:
      f(std::integral_constant<unsigned, 256>());
      return true;
    case 512:
      f(std::integral_constant<unsigned, 512>());
      return true;
    case 1024:
      f(std::integral_constant<unsigned, 1024>());
      return true;
    case 2048:
      f(std::integral_constant<unsigned, 2048>());
      return true;
    case 4096:
      f(std::integral_constant<unsigned, 4096>());
      return true;
    case 8192:
      f(std::integral_constant<unsigned, 8192>());
      return true;
    default:
      return false;
  }
}

// The n-point complex forward or inverse transform in place (n as WithSize).
template <typename T>
inline bool ComplexForward(cmplx<T>* a, unsigned n) {
  // Returns false and leaves a untouched for any size WithSize rejects.
  return WithSize(
      n, [a](auto size) { SplitRadix<T, decltype(size)::value>::Forward(a); });
}
template <typename T>
inline bool ComplexInverse(cmplx<T>* a, unsigned n) {
  return WithSize(
      n, [a](auto size) { SplitRadix<T, decltype(size)::value>::Inverse(a); });
}

}  // namespace internal

// The DJBFFT members only forward to SplitRadix of the same T and N.
template <typename T, unsigned N>
void DJBFFT<T, N>::FFT(cmplx<T>* data) {
  internal::SplitRadix<T, N>::Forward(data);
}

template <typename T, unsigned N>
void DJBFFT<T, N>::InvFFT(cmplx<T>* data) {
  internal::SplitRadix<T, N>::Inverse(data);
}

template <typename T, unsigned N>
void DJBFFT<T, N>::FFT(T* data) {
  internal::SplitRadix<T, N>::RealForward(data);
}

template <typename T, unsigned N>
void DJBFFT<T, N>::InvFFT(T* data) {
  internal::SplitRadix<T, N>::RealInverse(data);
}

// A runtime-size pass over 8n points with a caller's table of 2n-1 entries; the big variants take
// the n-1 entry table and rebuild the rest.
template <typename T>
void fftc4_pass_(cmplx<T>* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::ForwardButterfly, T>(data, roots, n, false);
}

template <typename T>
void fftc4_passbig_(cmplx<T>* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::ForwardButterfly, T>(data, roots, n, true);
}

template <typename T>
void fftc4_unpass_(cmplx<T>* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::InverseButterfly, T>(data, roots, n, false);
}

template <typename T>
void fftc4_unpassbig_(cmplx<T>* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::InverseButterfly, T>(data, roots, n, true);
}

template <typename T>
void fftr4_pass_(T* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::RealForwardStep, T>(data, roots, n, false);
}

template <typename T>
void fftr4_passbig_(T* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::RealForwardStep, T>(data, roots, n, true);
}

template <typename T>
void fftr4_unpass_(T* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::RealInverseStep, T>(data, roots, n, false);
}

template <typename T>
void fftr4_unpassbig_(T* data, const cmplx<T>* roots, unsigned n) {
  internal::Pass<internal::RealInverseStep, T>(data, roots, n, true);
}

template <typename T>
bool FFT(cmplx<T>* in, unsigned n, cmplx<T>* out) {
  // A missing table means an unsupported n and is checked before in is touched. Afterwards in
  // holds the permuted transform, and out must be a separate array because each out[k] reads in at
  // order[k].
  const int32_t* order = ComplexOrderTable(n);
  if (order == nullptr) return false;
  internal::ComplexForward(in, n);
  for (unsigned k = 0; k < n; ++k) out[k] = in[order[k]];
  return true;
}

template <typename T>
bool RealFFT(T* data, unsigned n) {
  if constexpr (std::is_same<T, float>::value) {
    // Only float sizes 1024 and 2048 are handled; every double call returns false.
    if (n == 1024) {
      DJBFFT<float, 1024>::FFT(data);
      return true;
    }
    if (n == 2048) {
      // For 2048 reals: one real pass with n = 256 (8n = 2048) and the 2048 table, then the
      // 1024-point real transform of the lower half and the 512-point complex transform of the
      // upper 1024 floats.
      fftr4_passbig_(data, fftc4_roots2048_, 256);
      DJBFFT<float, 1024>::FFT(data);
      internal::SplitRadix<float, 512>::Forward(
          reinterpret_cast<cmplx<float>*>(data + 1024));
      return true;
    }
  }
  return false;
}

template <typename T>
bool RealInvFFT(T* data, unsigned n) {
  if constexpr (std::is_same<T, float>::value) {
    if (n == 1024) {
      DJBFFT<float, 1024>::InvFFT(data);
      return true;
    }
    if (n == 2048) {
      // The steps of RealFFT's 2048 case, run backwards.
      internal::SplitRadix<float, 512>::Inverse(
          reinterpret_cast<cmplx<float>*>(data + 1024));
      DJBFFT<float, 1024>::InvFFT(data);
      fftr4_unpassbig_(data, fftc4_roots2048_, 256);
      return true;
    }
    return false;
  } else {
    // Double offers only the inverse, at 16 to 512 points; the DJBFFT cases and the direct
    // SplitRadix calls run the same RealInverse.
    switch (n) {
      case 16:
        DJBFFT<double, 16>::InvFFT(data);
        return true;
      case 32:
        internal::SplitRadix<double, 32>::RealInverse(data);
        return true;
      case 64:
        internal::SplitRadix<double, 64>::RealInverse(data);
        return true;
      case 128:
        DJBFFT<double, 128>::InvFFT(data);
        return true;
      case 256:
        DJBFFT<double, 256>::InvFFT(data);
        return true;
      case 512:
        internal::SplitRadix<double, 512>::RealInverse(data);
        return true;
      default:
        return false;
    }
  }
}

template <typename T>
bool UnpackReal(const T* packed, unsigned n, cmplx<T>* out) {
  // Any n without a real order table gives false and writes nothing.
  const int32_t* order = RealOrderTable(n);
  if (order == nullptr) return false;
  out[0].re = packed[0];
  out[0].im = packed[1];
  for (unsigned k = 1; k < n / 2; ++k) {
    const int32_t e = order[k - 1];
    // A negative entry means the pair at -e taken conjugated; for example, e = -6 gives packed[6]
    // - i packed[7]. Out receives n/2 values in all.
    if (e >= 0) {
      out[k].re = packed[e];
      out[k].im = packed[e + 1];
    } else {
      out[k].re = packed[-e];
      out[k].im = -packed[-e + 1];
    }
  }
  return true;
}

}  // namespace djbfft
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_DJBFFT_INL_H_
