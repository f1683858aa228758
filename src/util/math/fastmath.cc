/*
 * Fills the interpolation tables once and handles FastExp2's out-of-range arguments.
 */
#include "util/math/fastmath.h"

FastMathDClass::FastMathDClass() {
  const double ln2 = std::log(2.0);
  for (int i = 0; i < kCells; ++i) {
    log2_table_[i] = std::log(1.0 + i / 128.0) / ln2;
    const double delta = std::log(1.0 + (i + 1) / 128.0) / ln2 - log2_table_[i];
    // Scaling the per-cell rise by 2^-13 and 2^-44 gives its rise per unit of a (13 bits) and of b
    // (the 31 bits below them); cell 0 rises about 0.0112.
    log2_slope_coarse_[i] = std::ldexp(delta, -13);
    log2_slope_fine_[i] = std::ldexp(delta, -44);
    exp2_table_[i] = std::pow(2.0, i / 128.0);
  }
  exp2_step_ = std::ldexp(std::pow(2.0, 1.0 / 128.0) - 1.0, -31);
}

double FastMathDClass::OutOfRangeExp2(double d) {
  if (std::isnan(d)) return d;
  return d > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

const FastMathDClass FastMathDInstance;
