/*
 * Checks the fast base-2 logarithm and exponential against the standard library: exact results
 * where an argument lands on a cell boundary, error bounds and monotonicity over dense sweeps, and
 * the values returned outside the domain.
 */
#include "util/math/fastmath.h"

#include <cmath>
#include <limits>

#include "gtest/gtest.h"

namespace {

const FastMathDClass& fm = FastMathDInstance;

TEST(FastMathTest, Constants) {
  // The _D constants are floats, so they equal ln 2 rounded to float, not the double value.
  EXPECT_EQ(FASTMATH_LOG_2_D, static_cast<float>(std::log(2.0)));
  EXPECT_EQ(FASTMATH_LOG_2_F, FASTMATH_LOG_2_D);
  EXPECT_EQ(FASTMATH_INV_LOG_2_D, static_cast<float>(1 / std::log(2.0)));
  EXPECT_EQ(FASTMATH_INV_LOG_2_F, FASTMATH_INV_LOG_2_D);
}

TEST(FastMathTest, ExactAtCellBoundaries) {
  EXPECT_EQ(fm.FastLog2(1), 0);
  EXPECT_EQ(fm.FastLog2(2), 1);
  EXPECT_EQ(fm.FastLog2(0.5), -1);
  EXPECT_EQ(fm.FastLog2(1024), 10);
  // Cell 64 of the log2 table.
  EXPECT_EQ(fm.FastLog2(1.5), std::log(1.5) / std::log(2.0));
  // 3 has exponent 1 and the same mantissa as 1.5, so the result is that cell's entry plus 1.
  EXPECT_EQ(fm.FastLog2(3), 1 + std::log(1.5) / std::log(2.0));

  EXPECT_EQ(fm.FastExp2(0), 1);
  EXPECT_EQ(fm.FastExp2(1), 2);
  EXPECT_EQ(fm.FastExp2(-1), 0.5);
  // 0.5 is cell 64 with no remainder, so the result is exactly the table entry pow(2, 0.5).
  EXPECT_EQ(fm.FastExp2(0.5), std::sqrt(2.0));
  EXPECT_EQ(fm.FastExp2(1023), std::ldexp(1.0, 1023));
  EXPECT_EQ(fm.FastExp2(-1022), std::ldexp(1.0, -1022));
  // Both floor to -1023, so the exponent field n is 0 and p is 0 rather than a subnormal.
  EXPECT_EQ(fm.FastExp2(-1022.5), 0);
  EXPECT_EQ(fm.FastExp2(-1023), 0);
}

TEST(FastMathTest, ErrorBoundsOverASweep) {
  double worst_log = 0;
  double previous = -std::numeric_limits<double>::infinity();
  // About 340,000 points, each 0.0123% above the last.
  for (double d = std::ldexp(1.0, -30); d < std::ldexp(1.0, 30);
       d *= 1.000123) {
    const double got = fm.FastLog2(d);
    worst_log = std::max(worst_log, std::fabs(got - std::log2(d)));
    ASSERT_GE(got, previous) << d;  // Monotone.
    previous = got;
  }
  EXPECT_LT(worst_log, 2e-5);
  EXPECT_GT(worst_log, 1e-7);  // It does interpolate.

  double worst_exp = 0;
  previous = 0;
  // About 16.6 million points over the whole in-range span.
  for (double d = -1022; d <= 1023; d += 0.0001234) {
    const double got = fm.FastExp2(d);
    worst_exp = std::max(worst_exp, std::fabs(got / std::exp2(d) - 1));
    ASSERT_GE(got, previous) << d;
    previous = got;
  }
  EXPECT_LT(worst_exp, 1e-5);
}

TEST(FastMathTest, ArgumentsOutsideTheDomain) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(fm.FastLog2(0), -inf);
  EXPECT_TRUE(std::isnan(fm.FastLog2(-1)));
  EXPECT_TRUE(std::isnan(fm.FastLog2(nan)));
  EXPECT_EQ(fm.FastLog2(inf), inf);
  // Subnormals read as near -1023 rather than their true logarithm.
  EXPECT_NEAR(fm.FastLog2(std::ldexp(1.0, -1060)), -1023, 1);

  EXPECT_EQ(fm.FastExp2(1023.5), inf);
  EXPECT_EQ(fm.FastExp2(inf), inf);
  EXPECT_EQ(fm.FastExp2(-1e6), 0);
  EXPECT_EQ(fm.FastExp2(-inf), 0);
  EXPECT_TRUE(std::isnan(fm.FastExp2(nan)));
  // The log-semiring sum of weights far apart stays finite.
  const double x = 5000;
  // -5000 / ln 2 is far below -1023, so FastExp2 gives 0 and the logarithm of 1 is 0.
  EXPECT_EQ(fm.FastLog2(1 + fm.FastExp2(-x * FASTMATH_INV_LOG_2_D)) *
                FASTMATH_LOG_2_D,
            0);
}

}  // namespace
