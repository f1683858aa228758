// Helpers of the look-ahead tests.

#ifndef NLP_FST_LIB_LOOKAHEAD_TEST_UTIL_H_
#define NLP_FST_LIB_LOOKAHEAD_TEST_UTIL_H_

#include <cmath>
#include <limits>
#include <vector>

#include "nlp/fst/lib/flags.h"

namespace nlp_fst {
namespace lookahead_testing {

// Clears fst_error_fatal for the life of the object.
class NonFatalErrors {
 public:
  NonFatalErrors() : saved_(FLAGS_fst_error_fatal) {
    FLAGS_fst_error_fatal = false;
  }
  ~NonFatalErrors() { FLAGS_fst_error_fatal = saved_; }

 private:
  bool saved_;
};

// -log(sum of e^-w), in double precision with the C library.
inline double ExactLogSum(const std::vector<double>& weights) {
  double sum = 0;
  for (double w : weights) sum += std::exp(-w);
  return sum == 0 ? std::numeric_limits<double>::infinity() : -std::log(sum);
}

}  // namespace lookahead_testing
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_TEST_UTIL_H_
