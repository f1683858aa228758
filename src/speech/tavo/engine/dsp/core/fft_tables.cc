/*
 * Builds the twiddle factors and index maps of the split-radix FFTs at compile time. It hands them
 * out in two ways: through fixed-name array references declared in the header, and through lookup
 * functions keyed by transform size. Constexpr Taylor series give the cosines and sines. A
 * recursive rule gives the split-radix order, and the complex maps are its inverse. The real maps
 * trace each bin through the packed real layout. Every table is a constexpr object, so none needs
 * start-up code.
 */
#include "speech/tavo/engine/dsp/core/fft_tables.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace djbfft {
namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// sin and cos of x in [0, pi/2] by their Taylor series, evaluated at compile
// time in long double (terms fall below 1e-25 long before the last one).
constexpr long double Series(long double x, int first_power) {
  // Builds x^first_power / first_power! first. Each later step multiplies by -x^2 / ((p-1) p), so
  // Cos sums 1 - x^2/2 + x^4/24 ... and Sin sums x - x^3/6 + ..., each with 29 terms after the
  // first.
  long double term = 1.0L;
  for (int p = 1; p <= first_power; ++p) term *= x / p;
  long double sum = term;
  for (int p = first_power + 2; p < first_power + 60; p += 2) {
    term *= -x * x / ((p - 1) * p);
    sum += term;
  }
  return sum;
}
constexpr long double Cos(long double x) { return Series(x, 0); }
constexpr long double Sin(long double x) { return Series(x, 1); }

// Sets the entries per twiddle table: N/4 - 1 up to 512 points and N/8 - 1 above. So 16 gives 3,
// 512 gives 127, 1024 gives 127 again and 8192 gives 1023, matching the sizes the header
// references declare.
constexpr unsigned RootCount(unsigned n) {
  return n <= 512 ? n / 4 - 1 : n / 8 - 1;
}

template <typename T, unsigned N>
struct Roots {
  cmplx<T> v[RootCount(N)];
};

template <typename T, unsigned N>
constexpr Roots<T, N> MakeRoots() {
  Roots<T, N> roots{};
  for (unsigned j = 1; j <= RootCount(N); ++j) {
    // The angle stays in long double until the final cast to T, so the float and double tables
    // come from the same series. j stays below N/4 (N/8 for large N), which keeps the angle under
    // pi/2.
    const long double angle = 2 * kPi * j / N;
    roots.v[j - 1].re = static_cast<T>(Cos(angle));
    roots.v[j - 1].im = static_cast<T>(Sin(angle));
  }
  return roots;
}

// The frequency held at position p of the n-point split-radix order.
constexpr int32_t SplitRadixFrequency(unsigned n, unsigned p) {
  // Example for n = 4: positions 0 and 1 double the 2-point order to 0 and 2. Position 2 gives 4*0
  // - 1 = -1, wrapped to 3, and position 3 gives 4*0 + 1 = 1, so the order is (0, 2, 3, 1).
  if (n <= 2) return static_cast<int32_t>(p);
  if (p < n / 2) return 2 * SplitRadixFrequency(n / 2, p);
  if (p < 3 * n / 4) {
    const int32_t f = 4 * SplitRadixFrequency(n / 4, p - n / 2) - 1;
    return f < 0 ? f + static_cast<int32_t>(n) : f;
  }
  return 4 * SplitRadixFrequency(n / 4, p - 3 * n / 4) + 1;
}

// The position of the n-point split-radix order that holds frequency k.
constexpr int32_t SplitRadixPosition(unsigned n, unsigned k) {
  // Linear search over every position, run only during constant evaluation; returns -1 when no
  // position holds k.
  for (unsigned p = 0; p < n; ++p) {
    if (SplitRadixFrequency(n, p) == static_cast<int32_t>(k)) {
      return static_cast<int32_t>(p);
    }
  }
  return -1;
}

template <unsigned N>
struct Order {
  int32_t v[N];
};

template <unsigned N>
constexpr Order<N> MakeComplexOrder() {
  Order<N> order{};
  for (unsigned p = 0; p < N; ++p) {
    // Inverts the order: slot k gets the position holding frequency k, so (0, 2, 3, 1) becomes (0,
    // 3, 1, 2). A frequency outside 0..N-1 would be an out-of-bounds write during constant
    // evaluation and would stop the build.
    order.v[SplitRadixFrequency(N, p)] = static_cast<int32_t>(p);
  }
  return order;
}

// Signed float index of bin k (1 <= k < n/2) in the packed real layout.
constexpr int32_t PackedIndex(unsigned n, unsigned k) {
  // Even bins live in the lower half as bin k/2 of the N/2-point packed layout, so the call
  // recurses with both values halved.
  if (k % 2 == 0) return PackedIndex(n / 2, k / 2);
  const unsigned quarter = n / 4;
  // Bins with k = 3 mod 4 are stored directly in the upper half. Here k = 4f - 1 with f = (k+1)/4
  // mod N/4, and the index is N/2 plus twice the position of f in the N/4-point order. For N = 16,
  // k = 3 gives f = 1, position 3, index 14.
  if (k % 4 == 3) {
    const unsigned p = SplitRadixPosition(quarter, ((k + 1) / 4) % quarter);
    return static_cast<int32_t>(n / 2 + 2 * p);
  }
  // Bins with k = 1 mod 4 are not stored. A real spectrum has X[k] = conj(X[N-k]), and N-k = 3 mod
  // 4, so the index of N-k is returned negated. For N = 16, k = 1 gives f = 0, position 0, index
  // -8, meaning floats 8 and 9 hold conj(X[1]).
  const unsigned p = SplitRadixPosition(quarter, ((n - k + 1) / 4) % quarter);
  return -static_cast<int32_t>(n / 2 + 2 * p);
}

template <unsigned N>
struct RealOrder {
  int32_t v[N / 2 - 1];
};

template <unsigned N>
constexpr RealOrder<N> MakeRealOrder() {
  RealOrder<N> order{};
  // Fills slots for k = 1 ... N/2-1 only; bins 0 and N/2 are left out because floats 0 and 1 hold
  // them.
  for (unsigned k = 1; k < N / 2; ++k) order.v[k - 1] = PackedIndex(N, k);
  return order;
}

// Float twiddles cover 16 ... 8192 points; double twiddles stop at 512.
constexpr auto kRootsF16 = MakeRoots<float, 16>();
constexpr auto kRootsF32 = MakeRoots<float, 32>();
constexpr auto kRootsF64 = MakeRoots<float, 64>();
constexpr auto kRootsF128 = MakeRoots<float, 128>();
constexpr auto kRootsF256 = MakeRoots<float, 256>();
constexpr auto kRootsF512 = MakeRoots<float, 512>();
constexpr auto kRootsF1024 = MakeRoots<float, 1024>();
constexpr auto kRootsF2048 = MakeRoots<float, 2048>();
constexpr auto kRootsF4096 = MakeRoots<float, 4096>();
constexpr auto kRootsF8192 = MakeRoots<float, 8192>();
constexpr auto kRootsD16 = MakeRoots<double, 16>();
constexpr auto kRootsD32 = MakeRoots<double, 32>();
constexpr auto kRootsD64 = MakeRoots<double, 64>();
constexpr auto kRootsD128 = MakeRoots<double, 128>();
constexpr auto kRootsD256 = MakeRoots<double, 256>();
constexpr auto kRootsD512 = MakeRoots<double, 512>();

// kC2, kC4, kC8, kR16 and kR32 have no named reference and are reached only through the lookup
// functions below.
constexpr auto kC2 = MakeComplexOrder<2>();
constexpr auto kC4 = MakeComplexOrder<4>();
constexpr auto kC8 = MakeComplexOrder<8>();
constexpr auto kC16 = MakeComplexOrder<16>();
constexpr auto kC32 = MakeComplexOrder<32>();
constexpr auto kC64 = MakeComplexOrder<64>();
constexpr auto kC128 = MakeComplexOrder<128>();
constexpr auto kC256 = MakeComplexOrder<256>();
constexpr auto kC512 = MakeComplexOrder<512>();
constexpr auto kC1024 = MakeComplexOrder<1024>();
constexpr auto kC2048 = MakeComplexOrder<2048>();
constexpr auto kC4096 = MakeComplexOrder<4096>();
constexpr auto kC8192 = MakeComplexOrder<8192>();

constexpr auto kR16 = MakeRealOrder<16>();
constexpr auto kR32 = MakeRealOrder<32>();
constexpr auto kR64 = MakeRealOrder<64>();
constexpr auto kR128 = MakeRealOrder<128>();
constexpr auto kR256 = MakeRealOrder<256>();
constexpr auto kR512 = MakeRealOrder<512>();
constexpr auto kR1024 = MakeRealOrder<1024>();
constexpr auto kR2048 = MakeRealOrder<2048>();

}  // namespace

// Each reference binds to a constexpr array, so a size that differs from the header's declaration
// fails to compile.
const cmplx<float> (&fftc4_roots16_)[3] = kRootsF16.v;
const cmplx<float> (&fftc4_roots32_)[7] = kRootsF32.v;
const cmplx<float> (&fftc4_roots64_)[15] = kRootsF64.v;
const cmplx<float> (&fftc4_roots128_)[31] = kRootsF128.v;
const cmplx<float> (&fftc4_roots256_)[63] = kRootsF256.v;
const cmplx<float> (&fftc4_roots512_)[127] = kRootsF512.v;
const cmplx<float> (&fftc4_roots1024_)[127] = kRootsF1024.v;
const cmplx<float> (&fftc4_roots2048_)[255] = kRootsF2048.v;
const cmplx<float> (&fftc4_roots4096_)[511] = kRootsF4096.v;
const cmplx<float> (&fftc4_roots8192_)[1023] = kRootsF8192.v;

const cmplx<double> (&fftc8_roots16_)[3] = kRootsD16.v;
const cmplx<double> (&fftc8_roots32_)[7] = kRootsD32.v;
const cmplx<double> (&fftc8_roots64_)[15] = kRootsD64.v;
const cmplx<double> (&fftc8_roots128_)[31] = kRootsD128.v;
const cmplx<double> (&fftc8_roots256_)[63] = kRootsD256.v;
const cmplx<double> (&fftc8_roots512_)[127] = kRootsD512.v;

const int32_t (&map_djb2mat_c16)[16] = kC16.v;
const int32_t (&map_djb2mat_c32)[32] = kC32.v;
const int32_t (&map_djb2mat_c64)[64] = kC64.v;
const int32_t (&map_djb2mat_c128)[128] = kC128.v;
const int32_t (&map_djb2mat_c256)[256] = kC256.v;
const int32_t (&map_djb2mat_c512)[512] = kC512.v;
const int32_t (&map_djb2mat_c1024)[1024] = kC1024.v;
const int32_t (&map_djb2mat_c2048)[2048] = kC2048.v;
const int32_t (&map_djb2mat_c4096)[4096] = kC4096.v;
const int32_t (&map_djb2mat_c8192)[8192] = kC8192.v;

const int32_t (&map_djb2mat_r64)[31] = kR64.v;
const int32_t (&map_djb2mat_r128)[63] = kR128.v;
const int32_t (&map_djb2mat_r256)[127] = kR256.v;
const int32_t (&map_djb2mat_r512)[255] = kR512.v;
const int32_t (&map_djb2mat_r1024)[511] = kR1024.v;
const int32_t (&map_djb2mat_r2048)[1023] = kR2048.v;

template <>
const cmplx<float>* RootTable<float>(unsigned n) {
  switch (n) {
    case 16:
      return fftc4_roots16_;
    case 32:
      return fftc4_roots32_;
    case 64:
      return fftc4_roots64_;
    case 128:
      return fftc4_roots128_;
    case 256:
      return fftc4_roots256_;
    case 512:
      return fftc4_roots512_;
    case 1024:
      return fftc4_roots1024_;
    case 2048:
      return fftc4_roots2048_;
    case 4096:
      return fftc4_roots4096_;
    case 8192:
      return fftc4_roots8192_;
    default:
      return nullptr;
  }
}

// Double tables stop at 512, so 1024 and above give null here even though the float tables have
// them.
template <>
const cmplx<double>* RootTable<double>(unsigned n) {
  switch (n) {
    case 16:
      return fftc8_roots16_;
    case 32:
      return fftc8_roots32_;
    case 64:
      return fftc8_roots64_;
    case 128:
      return fftc8_roots128_;
    case 256:
      return fftc8_roots256_;
    case 512:
      return fftc8_roots512_;
    default:
      return nullptr;
  }
}

const int32_t* ComplexOrderTable(unsigned n) {
  switch (n) {
    case 2:
      return kC2.v;
    case 4:
      return kC4.v;
    case 8:
      return kC8.v;
    case 16:
      return map_djb2mat_c16;
    case 32:
      return map_djb2mat_c32;
    case 64:
      return map_djb2mat_c64;
    case 128:
      return map_djb2mat_c128;
    case 256:
      return map_djb2mat_c256;
    case 512:
      return map_djb2mat_c512;
    case 1024:
      return map_djb2mat_c1024;
    case 2048:
      return map_djb2mat_c2048;
    case 4096:
      return map_djb2mat_c4096;
    case 8192:
      return map_djb2mat_c8192;
    default:
      return nullptr;
  }
}

const int32_t* RealOrderTable(unsigned n) {
  switch (n) {
    case 16:
      return kR16.v;
    case 32:
      return kR32.v;
    case 64:
      return map_djb2mat_r64;
    case 128:
      return map_djb2mat_r128;
    case 256:
      return map_djb2mat_r256;
    case 512:
      return map_djb2mat_r512;
    case 1024:
      return map_djb2mat_r1024;
    case 2048:
      return map_djb2mat_r2048;
    default:
      return nullptr;
  }
}

}  // namespace djbfft
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
