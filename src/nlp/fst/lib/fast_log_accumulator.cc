/*
 * Implements the non-template parts of FastLogAccumulator: construction, the reference-counted
 * sharing of the cumulative tables among copies, selection of a state's table, and the two
 * log-domain helpers that Init and Sum build on.
 */
#include "nlp/fst/lib/fast_log_accumulator.h"

#include <cmath>

#include "util/math/fastmath.h"

namespace nlp_fst {

FastLogAccumulator::FastLogAccumulator(int arc_limit, int arc_period)
    : arc_limit_(arc_limit), arc_period_(arc_period), data_(new Data) {}

FastLogAccumulator::FastLogAccumulator(const FastLogAccumulator& other)
    : arc_limit_(other.arc_limit_),
      arc_period_(other.arc_period_),
      data_(other.data_),
      error_(other.error_) {
  // Copies share one Data; the count lets the last destructor to run free it.
  ++data_->ref_count;
}

FastLogAccumulator::~FastLogAccumulator() {
  if (--data_->ref_count == 0) delete data_;
}

void FastLogAccumulator::SetState(StateId s) {
  // The cast turns a negative id into a large unsigned value, so -1 fails this check too instead
  // of indexing before the vector.
  if (static_cast<uint32_t>(s) < data_->positions.size()) {
    const int32_t pos = data_->positions[s];
    state_weights_ = pos < 0 ? nullptr : &data_->weights[pos];
  } else {
    FSTERROR() << "FastLogAccumulator::SetState: invalid state id.";
    error_ = true;
  }
}

double FastLogAccumulator::LogPosExp(double x) {
  if (x == std::numeric_limits<double>::infinity()) return 0.0;
  // FastExp2 itself gives 0 for exponents below -1022, so a large x costs
  // nothing; a NaN stays NaN through FastLog2.
  return FastMathDInstance.FastLog2(
             FastMathDInstance.FastExp2(-x * FASTMATH_INV_LOG_2_D) + 1) *
         FASTMATH_LOG_2_D;
}

double FastLogAccumulator::LogMinus(double f1, double f2) {
  if (!(f1 < f2)) {
    return f1 != f1 || f2 != f2 ? std::numeric_limits<double>::quiet_NaN()
                                : std::numeric_limits<double>::infinity();
  }
  if (f2 == std::numeric_limits<double>::infinity()) return f1;
  const double diff = f2 - f1;
  // With an infinite gap, e^-f2 is negligible beside e^-f1, so the result is f1.
  if (diff == std::numeric_limits<double>::infinity()) return f1;
  return f1 -
         FastMathDInstance.FastLog2(
             1 - FastMathDInstance.FastExp2(-diff * FASTMATH_INV_LOG_2_D)) *
             FASTMATH_LOG_2_D;
}

}  // namespace nlp_fst
