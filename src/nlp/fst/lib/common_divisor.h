// The common divisor that determinization takes for tropical weights.

#ifndef NLP_FST_LIB_COMMON_DIVISOR_H_
#define NLP_FST_LIB_COMMON_DIVISOR_H_

#include "nlp/fst/lib/float_weight.h"
#include "nlp/fst/lib/gallic_weight.h"
#include "nlp/fst/lib/string_weight.h"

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

// The common divisor of Gallic weights that determinization takes: of the
// strings at most one shared leading label, of the tropical parts the
// smaller. So a residual string loses at most one label per arc.
template <class L, class W, StringType S>
class GallicCommonDivisor {
 public:
  using Weight = GallicWeight<L, W, S>;
  using StringW = StringWeight<L, S>;

  Weight operator()(const Weight& w1, const Weight& w2) const {
    return Weight(StringDivisor(w1.Value1(), w2.Value1()),
                  DefaultCommonDivisor<W>()(w1.Value2(), w2.Value2()));
  }

 private:
  static StringW StringDivisor(const StringW& a, const StringW& b) {
    if (a.Size() == 0 || b.Size() == 0) return StringW::One();
    if (a == StringW::Zero()) return StringW(b.FirstLabel());
    if (b == StringW::Zero()) return StringW(a.FirstLabel());
    if (a.FirstLabel() == b.FirstLabel()) return StringW(a.FirstLabel());
    return StringW::One();
  }
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMMON_DIVISOR_H_
