// Table-driven base-2 logarithm and exponential of doubles.
//
// Both interpolate linearly inside cells of 1/128: FastLog2 over the
// mantissa of its argument (absolute error below 2e-5), FastExp2 over the
// fractional part of its argument (relative error below 1e-5). Each is a
// handful of multiplications and one or two table reads. The one instance,
// FastMathDInstance, is built when the program starts; do not use it from
// the static initialisers of other files.
//
//   double log_sum = FastMathDInstance.FastLog2(
//       1 + FastMathDInstance.FastExp2(-x * FASTMATH_INV_LOG_2_D)) *
//       FASTMATH_LOG_2_D;

#ifndef UTIL_MATH_FASTMATH_H_
#define UTIL_MATH_FASTMATH_H_

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// ln 2 and 1 / ln 2 rounded to float; the D forms are floats too, so
// conversions between natural and base-2 logarithms carry float precision.
constexpr float FASTMATH_LOG_2_F = 0.693147180559945309f;
constexpr float FASTMATH_LOG_2_D = 0.693147180559945309f;
constexpr float FASTMATH_INV_LOG_2_F = 1.442695040888963407f;
constexpr float FASTMATH_INV_LOG_2_D = 1.442695040888963407f;

class FastMathDClass {
 public:
  static constexpr int kCells = 128;

  FastMathDClass();

  // Approximately log2(d) for d above 0 (subnormals read as near -1023).
  // Outside that domain returns what std::log2 does: -infinity for 0, NaN
  // for negative values and NaN, +infinity for +infinity.
  inline double FastLog2(const double& d) const;

  // Approximately 2 to the power d for |d| <= 1023; 0 for d below -1022.
  // Larger magnitudes give +infinity or 0, and NaN gives NaN.
  inline double FastExp2(const double& d) const;

 private:
  static double OutOfRangeExp2(double d);

  double log2_table_[kCells];
  double log2_slope_coarse_[kCells];  // Per unit of fraction bits 32-44.
  double log2_slope_fine_[kCells];    // Per unit of fraction bits 1-31.
  double exp2_table_[kCells];
  double exp2_step_;  // Per unit of the 31 in-cell bits, relative.
};

extern const FastMathDClass FastMathDInstance;

inline double FastMathDClass::FastLog2(const double& d) const {
  if (!(d > 0 && d < std::numeric_limits<double>::infinity())) {
    return std::log2(d);
  }
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  const int i = static_cast<int>((bits >> 45) & 0x7F);
  // Signed: converting a signed integer to double is one instruction.
  const int64_t a = static_cast<int64_t>((bits >> 32) & 0x1FFF);
  const int64_t b = static_cast<int64_t>((bits & 0xFFFFFFFFu) >> 1);
  return ((log2_table_[i] + e) +
          log2_slope_coarse_[i] * static_cast<double>(a)) +
         log2_slope_fine_[i] * static_cast<double>(b);
}

inline double FastMathDClass::FastExp2(const double& d) const {
  if (!(std::fabs(d) <= 1023)) return OutOfRangeExp2(d);
  // In [2048, 4096) the fraction bits of x are d + 1023 in fixed point with
  // 41 fractional bits.
  const double x = d + 3071;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof(bits));
  const uint64_t n = (bits >> 41) & 0x7FF;  // floor(d) + 1023.
  const int j = static_cast<int>((bits >> 34) & 0x7F);
  const int64_t r = static_cast<int64_t>((bits >> 3) & 0x7FFFFFFF);
  const uint64_t p_bits = n << 52;
  double p;  // 2^floor(d), or 0 when n is 0.
  std::memcpy(&p, &p_bits, sizeof(p));
  return (p * exp2_table_[j]) * (1 + static_cast<double>(r) * exp2_step_);
}

#endif  // UTIL_MATH_FASTMATH_H_
