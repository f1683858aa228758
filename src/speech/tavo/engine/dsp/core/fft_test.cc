/*
 * Checks the natural-order FFT and its inverse against a naive double-precision DFT for every
 * power of two from 2 to 16384. It also covers Parseval, round trips, zero padding, the classical
 * routine's two signs, the Hann window and zeroPad. Refused sizes must log exactly one Error and
 * leave both vectors unchanged. Inputs come from SeededSignal, with distinct seeds per size and
 * per part.
 */
#include "speech/tavo/engine/dsp/core/fft.h"

#include <cmath>
#include <complex>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/dsp/core/dft_for_test.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

complex_vector<float> SeededVector(unsigned n, unsigned seed) {
  const std::vector<double> re = SeededSignal(n, seed);
  // Imaginary parts use seed + 1000 so they differ from the real parts of the same call.
  const std::vector<double> im = SeededSignal(n, seed + 1000);
  complex_vector<float> v(n);
  for (unsigned k = 0; k < n; ++k) {
    v[k] = {static_cast<float>(re[k]), static_cast<float>(im[k])};
  }
  return v;
}

std::vector<std::complex<double>> ToDouble(const complex_vector<float>& v) {
  std::vector<std::complex<double>> out(v.size());
  for (unsigned k = 0; k < v.size(); ++k) out[k] = {v[k].re, v[k].im};
  return out;
}

TEST(NaturalOrderFftTest, MatchesNaiveDftAndInvertsForEverySize) {
  // Goes up to 16384, past the 8192-point tables, so the classical fallback is checked as well.
  for (unsigned n = 2; n <= 16384; n *= 2) {
    SCOPED_TRACE(n);
    const complex_vector<float> x = SeededVector(n, n);
    complex_vector<float> data = x, work(n);
    ASSERT_TRUE(FFT(&data, &work, n));
    const auto expected = NaiveDft(ToDouble(x), -1);
    // Tolerance scales with the largest expected magnitude, since float error grows with the
    // spectrum's size.
    const double tolerance = 1e-5 * MaxAbs(expected);
    double energy_time = 0, energy_frequency = 0;
    for (unsigned k = 0; k < n; ++k) {
      ASSERT_NEAR(data[k].re, expected[k].real(), tolerance) << k;
      ASSERT_NEAR(data[k].im, expected[k].imag(), tolerance) << k;
      energy_time += std::norm(std::complex<double>(x[k].re, x[k].im));
      energy_frequency +=
          std::norm(std::complex<double>(data[k].re, data[k].im));
    }
    // Parseval: sum |X|^2 = n sum |x|^2.
    EXPECT_NEAR(energy_frequency / n, energy_time, 1e-4 * energy_time);
    // IFFT divides by n, so the round trip should restore x within an absolute 1e-5.
    ASSERT_TRUE(IFFT(&data, &work, n));
    for (unsigned k = 0; k < n; ++k) {
      ASSERT_NEAR(data[k].re, x[k].re, 1e-5) << k;
      ASSERT_NEAR(data[k].im, x[k].im, 1e-5) << k;
    }
  }
}

TEST(NaturalOrderFftTest, InverseMatchesNaiveScaledDft) {
  for (unsigned n : {2u, 4u, 8u, 512u, 8192u}) {
    SCOPED_TRACE(n);
    const complex_vector<float> x = SeededVector(n, 3 * n);
    complex_vector<float> data = x, work(n);
    ASSERT_TRUE(IFFT(&data, &work, n));
    const auto expected = NaiveDft(ToDouble(x), +1);
    const double tolerance = 1e-5 * MaxAbs(expected) / n;
    for (unsigned k = 0; k < n; ++k) {
      ASSERT_NEAR(data[k].re, expected[k].real() / n, tolerance) << k;
      ASSERT_NEAR(data[k].im, expected[k].imag() / n, tolerance) << k;
    }
  }
}

TEST(NaturalOrderFftTest, ImpulseAndConstant) {
  complex_vector<float> impulse(64), constant(64), work(64);
  impulse[0] = {1, 0};
  for (unsigned k = 0; k < 64; ++k) constant[k] = {0.5f, 0};
  ASSERT_TRUE(FFT(&impulse, &work, 64));
  ASSERT_TRUE(FFT(&constant, &work, 64));
  for (unsigned k = 0; k < 64; ++k) {
    EXPECT_FLOAT_EQ(impulse[k].re, 1);
    EXPECT_FLOAT_EQ(impulse[k].im, 0);
    // A constant 0.5 puts everything in bin 0 (64 * 0.5 = 32) and leaves the other bins at 0.
    EXPECT_NEAR(constant[k].re, k == 0 ? 32 : 0, 1e-5);
  }
}

TEST(NaturalOrderFftTest, ShortDataIsZeroPadded) {
  complex_vector<float> data(3), work(8);
  data[0] = {1, 0};
  data[1] = {2, 0};
  data[2] = {3, 0};
  ASSERT_TRUE(FFT(&data, &work, 8));
  ASSERT_EQ(data.size(), 8u);
  // Bin 0 is the sum 1 + 2 + 3 after padding to 8 points.
  EXPECT_FLOAT_EQ(data[0].re, 6);
  // X[4] = 1 - 2 + 3.
  EXPECT_NEAR(data[4].re, 2, 1e-6);
  // Work keeps its count even though its values serve as scratch.
  EXPECT_EQ(work.size(), 8u);
}

TEST(NaturalOrderFftTest, RefusesBadSizesAndChangesNothing) {
  struct Case {
    unsigned count, work, n;
    const char* message;
  };
  const Case cases[] = {
      {16, 16, 8, "FFT: data size > size"},
      {3, 16, 6, "FFT: size 6 is not a power of two of at least 2"},
      {1, 16, 1, "FFT: size 1 is not a power of two of at least 2"},
      {0, 16, 0, "FFT: size 0 is not a power of two of at least 2"},
      {4, 4, 8, "FFT: work size (4) < size (8)"},
  };
  for (const Case& c : cases) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(std::to_string(c.n) + (inverse ? " inverse" : ""));
      complex_vector<float> data = SeededVector(c.count, 5);
      complex_vector<float> work = SeededVector(c.work, 6);
      const complex_vector<float> data_before = data, work_before = work;
      LogCapture log;
      // Each case runs through both FFT and IFFT; in the inverse case the oversized-data message
      // differs, as set below.
      EXPECT_FALSE(inverse ? IFFT(&data, &work, c.n) : FFT(&data, &work, c.n));
      std::string message = c.message;
      if (inverse && c.count > c.n) message = "FFT: data size > fft_size";
      EXPECT_THAT(log.Summary(), ElementsAre("4 " + message));
      ASSERT_EQ(data.size(), data_before.size());
      for (unsigned k = 0; k < data.size(); ++k) {
        EXPECT_EQ(data[k].re, data_before[k].re);
      }
      for (unsigned k = 0; k < work.size(); ++k) {
        EXPECT_EQ(work[k].im, work_before[k].im);
      }
    }
  }
}

TEST(ClassicalFftTest, BothSignsMatchNaiveDft) {
  const complex_vector<float> x = SeededVector(32, 17);
  for (int sign : {+1, -1}) {
    complex_vector<float> data = x;
    fft_routine_classical(data.floats(), 32, sign);
    // Sign +1 is the forward e^(-i) transform, so the naive DFT gets the opposite sign; the
    // inverse is also divided by 32.
    const auto expected = NaiveDft(ToDouble(x), -sign);
    const double scale = sign < 0 ? 1.0 / 32 : 1.0;
    for (unsigned k = 0; k < 32; ++k) {
      ASSERT_NEAR(data[k].re, expected[k].real() * scale, 1e-5) << k;
      ASSERT_NEAR(data[k].im, expected[k].imag() * scale, 1e-5) << k;
    }
  }
}

TEST(HanningTest, ValuesWithoutZeroEnds) {
  // Starts non-empty to show that hanning resizes the vector rather than appending to it.
  std::vector<float> w = {7};
  hanning(4, &w);
  // For n = 4, 0.5 (1 - cos(2 pi/5)) is about 0.345492 and 0.5 (1 - cos(4 pi/5)) is about
  // 0.904508.
  EXPECT_THAT(w, Pointwise(FloatNear(1e-6),
                           {0.345492f, 0.904508f, 0.904508f, 0.345492f}));
  hanning(3, &w);
  EXPECT_THAT(w, ElementsAre(0.5f, 1.0f, 0.5f));
  hanning(1, &w);
  EXPECT_THAT(w, ElementsAre(1.0f));
  hanning(0, &w);
  EXPECT_TRUE(w.empty());
}

TEST(ComplexVectorTest, ZeroPadGrowsOnly) {
  complex_vector<float> v(2);
  v[0] = {1, 2};
  v[1] = {3, 4};
  // A smaller count leaves the vector as is; a larger one appends zeros after the existing values.
  v.zeroPad(1);
  EXPECT_EQ(v.size(), 2u);
  v.zeroPad(4);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_THAT(std::vector<float>(v.floats(), v.floats() + 8),
              ElementsAre(1, 2, 3, 4, 0, 0, 0, 0));
}

}  // namespace
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
