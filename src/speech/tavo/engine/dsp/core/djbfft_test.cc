/*
 * Checks the djbfft family against a naive double-precision DFT and pins the layout of the order
 * and twiddle tables in fft_tables.h. Inputs are rounded to the transform's type before the
 * reference sees them, so only the transform's own arithmetic error is measured, with tolerances
 * scaled by the reference's largest magnitude. The pass tests rebuild 512-point, 8192-point,
 * 2048-point real, 32-point real and 64-point real transforms from members and passes. Where a
 * dispatcher (FFT, RealFFT, RealInvFFT) should run the same sequence of operations, they demand
 * bit-for-bit equality with it.
 */
#include "speech/tavo/engine/dsp/core/djbfft.h"

#include <cmath>
#include <complex>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/dsp/core/dft_for_test.h"
#include "speech/tavo/engine/dsp/core/djbfft-inl.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace djbfft {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A transform run by a static initializer, before main: the tables must
// already hold their values then.
float SpectrumPeakBeforeMain() {
  // A unit tone at bin 5, x[j] = e^(2 pi i 5j/16), so the forward sum gives X[5] = 16 and 0 in
  // every other bin.
  cmplx<float> in[16], out[16];
  for (int j = 0; j < 16; ++j) {
    in[j] = {static_cast<float>(std::cos(2 * M_PI * 5 * j / 16)),
             static_cast<float>(std::sin(2 * M_PI * 5 * j / 16))};
  }
  FFT(in, 16, out);
  return out[5].re;
}
// Dynamic initialization order across translation units is unspecified, so this value is right
// only if the tables need no dynamic initialization of their own.
const float kPeakBeforeMain = SpectrumPeakBeforeMain();

TEST(FftTablesTest, UsableBeforeMain) {
  EXPECT_NEAR(kPeakBeforeMain, 16, 1e-5);
}

std::vector<int> Table(const int32_t* table, unsigned size) {
  return std::vector<int>(table, table + size);
}

TEST(FftTablesTest, SplitRadixOrderFollowsTheRecursion) {
  // P_8 = (0, 4, 6, 2, 7, 3, 1, 5); the table is its inverse.
  EXPECT_THAT(Table(ComplexOrderTable(8), 8),
              ElementsAre(0, 6, 3, 5, 1, 7, 2, 4));
  // Entry k is the position of natural bin k: for 4 points bin 1 sits at position 3, that is P_4 =
  // (0, 2, 3, 1).
  EXPECT_THAT(Table(ComplexOrderTable(4), 4), ElementsAre(0, 3, 1, 2));
  // Bin 3 of 16 points sits at position 11, which the tone test below relies on.
  EXPECT_EQ(map_djb2mat_c16[3], 11);
  // Every complex table is a permutation.
  for (unsigned n = 2; n <= 8192; n *= 2) {
    std::vector<int> seen(n, 0);
    // Counts how often each position is named; a permutation names each exactly once.
    for (unsigned k = 0; k < n; ++k) ++seen[ComplexOrderTable(n)[k]];
    EXPECT_THAT(seen, ::testing::Each(1)) << n;
  }
  // Sizes above 8192 and non-powers of two have no table.
  EXPECT_EQ(ComplexOrderTable(16384), nullptr);
  EXPECT_EQ(ComplexOrderTable(12), nullptr);
}

TEST(FftTablesTest, PackedRealLayoutOf16Points) {
  // Bin 1 conjugated at 8, 2 conjugated at 4, 3 at 14, 4 conjugated at 2,
  // 5 conjugated at 12, 6 at 6, 7 at 10.
  EXPECT_THAT(Table(RealOrderTable(16), 7),
              ElementsAre(-8, -4, 14, -2, -12, 6, 10));
  // The 1024-point real table is the map_djb2mat_r1024 array itself.
  EXPECT_EQ(RealOrderTable(1024), &map_djb2mat_r1024[0]);
  // 4096 has no real table, in line with UnpackReal's limit of 2048.
  EXPECT_EQ(RealOrderTable(4096), nullptr);
}

TEST(FftTablesTest, TwiddlesAreRootsOfUnity) {
  // The 512 and 1024 tables both hold 127 entries (N/4 - 1 for the plain passes, N/8 - 1 for the
  // big ones), and the 8192 table holds 1023.
  EXPECT_EQ(sizeof(fftc4_roots512_) / sizeof(fftc4_roots512_[0]), 127u);
  EXPECT_EQ(sizeof(fftc4_roots1024_) / sizeof(fftc4_roots1024_[0]), 127u);
  EXPECT_EQ(sizeof(fftc4_roots8192_) / sizeof(fftc4_roots8192_[0]), 1023u);
  // Entry j-1 holds e^(+2 pi i j/N): for N = 16, entry 1 has real part cos(pi/4) and entry 0 has
  // imaginary part sin(pi/8).
  EXPECT_EQ(fftc4_roots16_[1].re, static_cast<float>(std::sqrt(0.5)));
  EXPECT_EQ(fftc4_roots16_[0].im, static_cast<float>(std::sin(M_PI / 8)));
  for (unsigned j = 1; j <= 1023; ++j) {
    // Float tables must equal the float rounding of cos exactly; the double table is held to
    // 1e-15.
    EXPECT_EQ(fftc4_roots8192_[j - 1].re,
              static_cast<float>(std::cos(2 * M_PI * j / 8192)));
  }
  for (unsigned j = 1; j <= 127; ++j) {
    EXPECT_NEAR(fftc8_roots512_[j - 1].im, std::sin(2 * M_PI * j / 512), 1e-15);
  }
}

// Rounds the double test signal to float pairs once, so the transform and its reference start from
// the same values.
std::vector<cmplx<float>> ToFloat(const std::vector<double>& re,
                                  const std::vector<double>& im) {
  std::vector<cmplx<float>> out(re.size());
  for (size_t k = 0; k < re.size(); ++k) {
    out[k] = {static_cast<float>(re[k]), static_cast<float>(im[k])};
  }
  return out;
}

std::vector<std::complex<double>> ToDouble(const std::vector<cmplx<float>>& x) {
  std::vector<std::complex<double>> out(x.size());
  for (size_t k = 0; k < x.size(); ++k) out[k] = {x[k].re, x[k].im};
  return out;
}

TEST(DispatcherTest, MatchesNaiveDftForEverySize) {
  for (unsigned n = 2; n <= 8192; n *= 2) {
    SCOPED_TRACE(n);
    std::vector<cmplx<float>> in =
        ToFloat(SeededSignal(n, n), SeededSignal(n, n + 1));
    // Sign -1 gives the forward exponent e^(-2 pi i jk/N). The dispatcher's out is in natural
    // order, so bins compare index to index.
    const auto expected = NaiveDft(ToDouble(in), -1);
    std::vector<cmplx<float>> out(n);
    ASSERT_TRUE(FFT(in.data(), n, out.data()));
    // The tolerance is relative, 1e-5 of the largest reference magnitude, because float error
    // grows with the size of the spectrum.
    const double tolerance = 1e-5 * MaxAbs(expected);
    for (unsigned k = 0; k < n; ++k) {
      ASSERT_NEAR(out[k].re, expected[k].real(), tolerance) << k;
      ASSERT_NEAR(out[k].im, expected[k].imag(), tolerance) << k;
    }
  }
}

TEST(DispatcherTest, RefusesOtherSizesWithoutTouchingData) {
  // 0, 1, 3, 6 and 1000 are not powers of two of at least 2, and 16384 exceeds 8192. The 4-element
  // buffers suffice only because the refusal must come before any access.
  for (unsigned n : {0u, 1u, 3u, 6u, 1000u, 16384u}) {
    std::vector<cmplx<float>> in(4, {1, 2}), out(4, {3, 4});
    EXPECT_FALSE(FFT(in.data(), n, out.data())) << n;
    EXPECT_EQ(in[3].im, 2);
    EXPECT_EQ(out[0].re, 3);
  }
}

TEST(DjbfftTest, ComplexToneLandsInItsSplitRadixPosition) {
  std::vector<cmplx<float>> x(16);
  for (int j = 0; j < 16; ++j) {
    x[j] = {static_cast<float>(std::cos(2 * M_PI * 3 * j / 16)),
            static_cast<float>(std::sin(2 * M_PI * 3 * j / 16))};
  }
  // The dispatcher uses its input as workspace, so it gets its own copy of the tone.
  std::vector<cmplx<float>> copy = x;
  DJBFFT<float, 16>::FFT(x.data());
  for (int p = 0; p < 16; ++p) {
    // In split-radix order, bin 3 of 16 lands at position 11, the ComplexOrderTable entry checked
    // above.
    EXPECT_NEAR(x[p].re, p == 11 ? 16 : 0, 1e-5) << p;
    EXPECT_NEAR(x[p].im, 0, 1e-5) << p;
  }
  std::vector<cmplx<float>> out(16);
  ASSERT_TRUE(FFT(copy.data(), 16, out.data()));
  EXPECT_NEAR(out[3].re, 16, 1e-5);
}

// Checks a complex member's forward and inverse against the naive DFT.
template <typename T, unsigned N>
void CheckComplexMember(bool has_forward) {
  SCOPED_TRACE(N);
  const std::vector<double> re = SeededSignal(N, 7 * N);
  const std::vector<double> im = SeededSignal(N, 7 * N + 1);
  std::vector<std::complex<double>> x(N);
  std::vector<cmplx<T>> data(N);
  for (unsigned k = 0; k < N; ++k) {
    data[k] = {static_cast<T>(re[k]), static_cast<T>(im[k])};
    // The reference is built from the T-rounded values rather than from re and im, so only the
    // transform's own error is measured.
    x[k] = {static_cast<double>(data[k].re), static_cast<double>(data[k].im)};
  }
  const double eps = std::is_same<T, float>::value ? 1e-5 : 1e-12;
  const int32_t* order = ComplexOrderTable(N);
  // Only the inverse exists for the double members, so callers pass false for them.
  if (has_forward) {
    std::vector<cmplx<T>> spectrum = data;
    DJBFFT<T, N>::FFT(spectrum.data());
    const auto expected = NaiveDft(x, -1);
    for (unsigned k = 0; k < N; ++k) {
      // order[k] is where natural bin k ended up, so this compares every bin.
      ASSERT_NEAR(spectrum[order[k]].re, expected[k].real(),
                  eps * MaxAbs(expected));
      ASSERT_NEAR(spectrum[order[k]].im, expected[k].imag(),
                  eps * MaxAbs(expected));
    }
  }
  // The inverse takes split-radix order and returns N times the signal's
  // inverse DFT.
  std::vector<cmplx<T>> scrambled(N);
  // Scattering natural-order data to its split-radix positions gives the inverse the input layout
  // that a forward transform would have produced.
  for (unsigned k = 0; k < N; ++k) scrambled[order[k]] = data[k];
  DJBFFT<T, N>::InvFFT(scrambled.data());
  // Sign +1 is the unscaled inverse sum, which is what InvFFT returns.
  const auto expected = NaiveDft(x, +1);
  for (unsigned k = 0; k < N; ++k) {
    ASSERT_NEAR(scrambled[k].re, expected[k].real(), eps * MaxAbs(expected));
    ASSERT_NEAR(scrambled[k].im, expected[k].imag(), eps * MaxAbs(expected));
  }
}

TEST(DjbfftTest, ComplexMembersMatchNaiveDft) {
  CheckComplexMember<float, 8>(true);
  CheckComplexMember<float, 16>(true);
  CheckComplexMember<float, 128>(true);
  CheckComplexMember<float, 256>(true);
  CheckComplexMember<float, 2048>(true);
  CheckComplexMember<float, 4096>(true);
  CheckComplexMember<double, 8>(false);
  CheckComplexMember<double, 16>(false);
}

// Half-interleaved order: float 2j = x[j], float 2j+1 = x[j + n/2].
template <typename T>
std::vector<T> HalfInterleave(const std::vector<double>& x) {
  const size_t half = x.size() / 2;
  std::vector<T> out(x.size());
  // Example with 4 points: x0 x1 x2 x3 become x0 x2 x1 x3.
  for (size_t j = 0; j < half; ++j) {
    out[2 * j] = static_cast<T>(x[j]);
    out[2 * j + 1] = static_cast<T>(x[j + half]);
  }
  return out;
}

TEST(DjbfftTest, Real1024PutsSumAndAlternatingSumFirst) {
  const std::vector<double> x = SeededSignal(1024, 3);
  std::vector<float> data = HalfInterleave<float>(x);
  double sum = 0, alternating = 0;
  for (int t = 0; t < 1024; ++t) {
    const double v = static_cast<float>(x[t]);
    sum += v;
    alternating += (t % 2 == 0) ? v : -v;
  }
  DJBFFT<float, 1024>::FFT(data.data());
  // In the packed layout float 0 is X[0] = sum x[t] and float 1 is X[N/2] = sum (-1)^t x[t]. The
  // 1e-3 tolerance is absolute, over 1024 summed values.
  EXPECT_NEAR(data[0], sum, 1e-3);
  EXPECT_NEAR(data[1], alternating, 1e-3);
}

TEST(DjbfftTest, RealForwardMatchesNaiveDftBinByBin) {
  // 1024 has a member of its own; 2048 is composed by RealFFT from passes and members.
  for (unsigned n : {1024u, 2048u}) {
    SCOPED_TRACE(n);
    const std::vector<double> x = SeededSignal(n, n + 5);
    std::vector<float> data = HalfInterleave<float>(x);
    std::vector<std::complex<double>> cx(n);
    for (unsigned t = 0; t < n; ++t) cx[t] = static_cast<float>(x[t]);
    const auto expected = NaiveDft(cx, -1);
    ASSERT_TRUE(RealFFT(data.data(), n));
    std::vector<cmplx<float>> bins(n / 2);
    ASSERT_TRUE(UnpackReal(data.data(), n, bins.data()));
    const double tolerance = 1e-5 * MaxAbs(expected);
    EXPECT_NEAR(bins[0].re, expected[0].real(), tolerance);
    // X[n/2] of a real signal is real, so its real part is all the packing keeps.
    EXPECT_NEAR(bins[0].im, expected[n / 2].real(), tolerance);
    for (unsigned k = 1; k < n / 2; ++k) {
      ASSERT_NEAR(bins[k].re, expected[k].real(), tolerance) << k;
      ASSERT_NEAR(bins[k].im, expected[k].imag(), tolerance) << k;
    }
  }
  // 512 is not a supported forward size, so the call returns false and the data stays as it was.
  std::vector<float> untouched(512, 1.0f);
  EXPECT_FALSE(RealFFT(untouched.data(), 512));
  EXPECT_EQ(untouched[3], 1.0f);
}

// The real inverse of a packed spectrum A: x[t] = A[0] + (-1)^t A[n/2] +
// sum_k Re(A[k] e^(2 pi i kt/n)), checked against that sum in double.
template <typename T>
void CheckRealInverse(unsigned n, double eps) {
  SCOPED_TRACE(n);
  // Any n reals form a valid packed spectrum, so the seeded values serve directly as input.
  const std::vector<double> packed_values = SeededSignal(n, n + 11);
  std::vector<T> packed(n);
  for (unsigned i = 0; i < n; ++i) packed[i] = static_cast<T>(packed_values[i]);
  std::vector<cmplx<T>> bins(n / 2);
  ASSERT_TRUE(UnpackReal(packed.data(), n, bins.data()));
  std::vector<T> data = packed;
  ASSERT_TRUE(RealInvFFT(data.data(), n));
  double max = 0;
  std::vector<double> expected(n);
  for (unsigned t = 0; t < n; ++t) {
    double v = static_cast<double>(bins[0].re) +
               ((t % 2 == 0) ? 1.0 : -1.0) * static_cast<double>(bins[0].im);
    for (unsigned k = 1; k < n / 2; ++k) {
      // Reducing k t modulo n first keeps the angle below 2 pi, so cos and sin lose no precision
      // at large k t.
      const double angle = 2 * M_PI * ((static_cast<size_t>(k) * t) % n) / n;
      v += static_cast<double>(bins[k].re) * std::cos(angle) -
           static_cast<double>(bins[k].im) * std::sin(angle);
    }
    expected[t] = v;
    max = std::max(max, std::abs(v));
  }
  // The result is half-interleaved: sample j is at float 2j and sample j + n/2 at float 2j + 1.
  for (unsigned j = 0; j < n / 2; ++j) {
    ASSERT_NEAR(data[2 * j], expected[j], eps * max) << j;
    ASSERT_NEAR(data[2 * j + 1], expected[j + n / 2], eps * max) << j;
  }
}

TEST(DjbfftTest, RealInversesMatchTheirDefinition) {
  CheckRealInverse<float>(1024, 1e-5);
  CheckRealInverse<float>(2048, 1e-5);
  for (unsigned n = 16; n <= 512; n *= 2) CheckRealInverse<double>(n, 1e-12);
  std::vector<double> untouched(8, 1.0);
  // Refusals: the double inverse covers only 16 ... 512, the float inverse only 1024 and 2048.
  EXPECT_FALSE(RealInvFFT(untouched.data(), 8));
  EXPECT_FALSE(RealInvFFT(untouched.data(), 1024));
  std::vector<float> untouched_float(256, 1.0f);
  EXPECT_FALSE(RealInvFFT(untouched_float.data(), 256));
}

TEST(DjbfftTest, RealInverseOfDcAndNyquistAlone) {
  std::vector<float> dc(1024, 0.0f), nyquist(1024, 0.0f);
  // Float 0 is A[0] and float 1 is A[N/2]. With everything else zero, each sample has only that
  // one term, so the results are exact.
  dc[0] = 1;
  nyquist[1] = 1;
  DJBFFT<float, 1024>::InvFFT(dc.data());
  DJBFFT<float, 1024>::InvFFT(nyquist.data());
  for (int j = 0; j < 512; ++j) {
    ASSERT_EQ(dc[2 * j], 1.0f);
    ASSERT_EQ(dc[2 * j + 1], 1.0f);
    // Sample j at float 2j, sample j + 512 (same parity) at 2j + 1.
    ASSERT_EQ(nyquist[2 * j], j % 2 == 0 ? 1.0f : -1.0f);
    ASSERT_EQ(nyquist[2 * j + 1], j % 2 == 0 ? 1.0f : -1.0f);
  }
}

TEST(DjbfftTest, RealRoundTripRecoversTheSignal) {
  const std::vector<double> x = SeededSignal(2048, 99);
  std::vector<float> data = HalfInterleave<float>(x);
  ASSERT_TRUE(RealFFT(data.data(), 2048));
  data[0] *= 0.5f;
  data[1] *= 0.5f;
  ASSERT_TRUE(RealInvFFT(data.data(), 2048));
  for (int j = 0; j < 1024; ++j) {
    // For N = 2048 the factor 2/N is 1/1024.
    ASSERT_NEAR(data[2 * j] * 2.0f / 2048, x[j], 1e-5);
    ASSERT_NEAR(data[2 * j + 1] * 2.0f / 2048, x[j + 1024], 1e-5);
  }
}

TEST(PassTest, CallerComposedTransformsEqualTheBuiltInOnes) {
  // 512 = pass(512 table, n 64), 128-point transforms at 256 and 384, the
  // 256-point transform at 0.
  const std::vector<double> re = SeededSignal(512, 1),
                            im = SeededSignal(512, 2);
  std::vector<cmplx<float>> composed = ToFloat(re, im), reference = composed;
  fftc4_pass_(composed.data(), fftc4_roots512_, 64);
  DJBFFT<float, 128>::FFT(composed.data() + 256);
  DJBFFT<float, 128>::FFT(composed.data() + 384);
  DJBFFT<float, 256>::FFT(composed.data());
  std::vector<cmplx<float>> natural(512);
  ASSERT_TRUE(FFT(reference.data(), 512, natural.data()));
  for (int p = 0; p < 512; ++p) {
    // Exact equality: the dispatcher must perform this same sequence of passes and members.
    ASSERT_EQ(composed[p].re, reference[p].re) << p;
    ASSERT_EQ(composed[p].im, reference[p].im) << p;
  }
  // And back: inverses first, then the inverse pass.
  DJBFFT<float, 256>::InvFFT(composed.data());
  DJBFFT<float, 128>::InvFFT(composed.data() + 256);
  DJBFFT<float, 128>::InvFFT(composed.data() + 384);
  fftc4_unpass_(composed.data(), fftc4_roots512_, 64);
  for (int j = 0; j < 512; ++j) {
    // The unscaled inverses leave 512 times the signal, hence the division.
    ASSERT_NEAR(composed[j].re / 512, re[j], 1e-5) << j;
    ASSERT_NEAR(composed[j].im / 512, im[j], 1e-5) << j;
  }

  // 8192 = big pass(8192 table, n 1024), 2048-point transforms at 4096 and
  // 6144, the 4096-point transform at 0.
  const std::vector<double> re2 = SeededSignal(8192, 3),
                            im2 = SeededSignal(8192, 4);
  std::vector<cmplx<float>> big = ToFloat(re2, im2), big_reference = big;
  // n = 1024 gives 8n = 8192 points, with the 1023-entry table checked above.
  fftc4_passbig_(big.data(), fftc4_roots8192_, 1024);
  DJBFFT<float, 2048>::FFT(big.data() + 4096);
  DJBFFT<float, 2048>::FFT(big.data() + 6144);
  DJBFFT<float, 4096>::FFT(big.data());
  std::vector<cmplx<float>> big_natural(8192);
  ASSERT_TRUE(FFT(big_reference.data(), 8192, big_natural.data()));
  for (int p = 0; p < 8192; ++p) ASSERT_EQ(big[p].re, big_reference[p].re) << p;
  DJBFFT<float, 4096>::InvFFT(big.data());
  DJBFFT<float, 2048>::InvFFT(big.data() + 4096);
  DJBFFT<float, 2048>::InvFFT(big.data() + 6144);
  fftc4_unpassbig_(big.data(), fftc4_roots8192_, 1024);
  for (int j = 0; j < 8192; ++j) ASSERT_NEAR(big[j].re / 8192, re2[j], 1e-5);

  // A 2048-point real forward: big real pass, the real 1024 member, the
  // complex 512-point transform; its inverse mirrors it.
  const std::vector<double> x = SeededSignal(2048, 5);
  std::vector<float> real = HalfInterleave<float>(x), real_reference = real;
  // The real big pass with n = 256 covers 2048 reals. The lower 1024 floats go to the real 1024
  // member; the upper 1024 floats, read as 512 complex values starting at complex index 512, go to
  // a complex 512-point transform.
  fftr4_passbig_(real.data(), fftc4_roots2048_, 256);
  DJBFFT<float, 1024>::FFT(real.data());
  fftc4_pass_(reinterpret_cast<cmplx<float>*>(real.data() + 1024),
              fftc4_roots512_, 64);
  // Complex offsets 768 and 896 are the quarters at 256 and 384 of that 512-point block, and
  // offset 512 is its half, as in the 512-point composition above.
  DJBFFT<float, 128>::FFT(reinterpret_cast<cmplx<float>*>(real.data()) + 768);
  DJBFFT<float, 128>::FFT(reinterpret_cast<cmplx<float>*>(real.data()) + 896);
  DJBFFT<float, 256>::FFT(reinterpret_cast<cmplx<float>*>(real.data()) + 512);
  ASSERT_TRUE(RealFFT(real_reference.data(), 2048));
  EXPECT_THAT(real, ElementsAreArray(real_reference));
  // The inverse runs the same steps in reverse: complex sub-transforms, complex unpass, real
  // member, then the real big unpass.
  DJBFFT<float, 256>::InvFFT(reinterpret_cast<cmplx<float>*>(real.data()) +
                             512);
  DJBFFT<float, 128>::InvFFT(reinterpret_cast<cmplx<float>*>(real.data()) +
                             768);
  DJBFFT<float, 128>::InvFFT(reinterpret_cast<cmplx<float>*>(real.data()) +
                             896);
  fftc4_unpass_(reinterpret_cast<cmplx<float>*>(real.data() + 1024),
                fftc4_roots512_, 64);
  DJBFFT<float, 1024>::InvFFT(real.data());
  fftr4_unpassbig_(real.data(), fftc4_roots2048_, 256);
  ASSERT_TRUE(RealInvFFT(real_reference.data(), 2048));
  EXPECT_THAT(real, ElementsAreArray(real_reference));

  // A 32-point double real inverse from the double passes: the complex
  // 8-point inverse on the upper half, the real 16 member, the pass.
  std::vector<double> packed = SeededSignal(32, 6), packed_reference = packed;
  // Floats 16 ... 31 are 8 complex values and floats 0 ... 15 the real 16-point part. The unpass
  // with n = 4 covers 8n = 32 reals, using the double fftc8_ table.
  DJBFFT<double, 8>::InvFFT(
      reinterpret_cast<cmplx<double>*>(packed.data() + 16));
  DJBFFT<double, 16>::InvFFT(packed.data());
  fftr4_unpass_(packed.data(), fftc8_roots32_, 4);
  ASSERT_TRUE(RealInvFFT(packed_reference.data(), 32));
  EXPECT_THAT(packed, ElementsAreArray(packed_reference));
}

TEST(PassTest, SmallRealPassMatchesComposition) {
  // A 64-point real forward from the named float passes equals the
  // definition on the packed layout, checked through the naive DFT.
  const std::vector<double> x = SeededSignal(64, 8);
  std::vector<float> data = HalfInterleave<float>(x);
  // The 64-table pass (n = 8) leaves 32 reals below and 16 complex values from float 32. The
  // 32-table pass (n = 4) then splits the lower 32 into 16 reals and 8 complex values from float
  // 16.
  fftr4_pass_(data.data(), fftc4_roots64_, 8);
  fftr4_pass_(data.data(), fftc4_roots32_, 4);
  internal::SplitRadix<float, 16>::RealForward(data.data());
  DJBFFT<float, 8>::FFT(reinterpret_cast<cmplx<float>*>(data.data() + 16));
  DJBFFT<float, 16>::FFT(reinterpret_cast<cmplx<float>*>(data.data() + 32));
  std::vector<std::complex<double>> cx(64);
  for (int t = 0; t < 64; ++t) cx[t] = static_cast<float>(x[t]);
  const auto expected = NaiveDft(cx, -1);
  std::vector<cmplx<float>> bins(32);
  ASSERT_TRUE(UnpackReal(data.data(), 64, bins.data()));
  // Bin 0 packs X[0] with X[32] and is left unchecked; the 1e-4 tolerance is absolute.
  for (int k = 1; k < 32; ++k) {
    ASSERT_NEAR(bins[k].re, expected[k].real(), 1e-4) << k;
    ASSERT_NEAR(bins[k].im, expected[k].imag(), 1e-4) << k;
  }
}

}  // namespace
}  // namespace djbfft
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
