// The common divisor that determinization takes for tropical weights.

#ifndef NLP_FST_LIB_COMMON_DIVISOR_H_
#define NLP_FST_LIB_COMMON_DIVISOR_H_

#include "nlp/fst/lib/float_weight.h"

namespace nlp_fst {

template <class W>
class DefaultCommonDivisor;

// The tropical sum: the smaller of the two weights, or NoWeight() when either
// is not a member (NaN or -infinity).
template <class T>
class DefaultCommonDivisor<TropicalWeightTpl<T>> {
 public:
  using Weight = TropicalWeightTpl<T>;

  Weight operator()(const Weight& w1, const Weight& w2) const {
    if (!w1.Member() || !w2.Member()) return Weight::NoWeight();
    return w1.Value() < w2.Value() ? w1 : w2;
  }
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMMON_DIVISOR_H_
