// Helpers of the look-ahead tests.

#ifndef NLP_FST_LIB_LOOKAHEAD_TEST_UTIL_H_
#define NLP_FST_LIB_LOOKAHEAD_TEST_UTIL_H_

#include <cmath>
#include <limits>
#include <vector>

#include "nlp/fst/lib/non_fatal_errors_for_test.h"

namespace nlp_fst {
namespace lookahead_testing {

// -log(sum of e^-w), in double precision with the C library.
inline double ExactLogSum(const std::vector<double>& weights) {
  double sum = 0;
  for (double w : weights) sum += std::exp(-w);
  return sum == 0 ? std::numeric_limits<double>::infinity() : -std::log(sum);
}

}  // namespace lookahead_testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_TEST_UTIL_H_
