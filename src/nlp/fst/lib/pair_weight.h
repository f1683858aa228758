// A pair of weights of two types, the common part of the product weight
// (product_weight.h): the value, the constants built from the components'
// constants, equality and the binary form.

#ifndef NLP_FST_LIB_PAIR_WEIGHT_H_
#define NLP_FST_LIB_PAIR_WEIGHT_H_

#include <ostream>
#include <utility>

#include "nlp/fst/lib/weight_io.h"

namespace nlp_fst {

template <class W1, class W2>
class PairWeight {
 public:
  PairWeight() = default;
  PairWeight(W1 w1, W2 w2) : value1_(std::move(w1)), value2_(std::move(w2)) {}

  static const PairWeight& Zero() {
    static const PairWeight* const zero =
        new PairWeight(W1::Zero(), W2::Zero());
    return *zero;
  }
  static const PairWeight& One() {
    static const PairWeight* const one = new PairWeight(W1::One(), W2::One());
    return *one;
  }
  static const PairWeight& NoWeight() {
    static const PairWeight* const no_weight =
        new PairWeight(W1::NoWeight(), W2::NoWeight());
    return *no_weight;
  }

  const W1& Value1() const { return value1_; }
  const W2& Value2() const { return value2_; }

  // Binary form: the first component's, then the second's.
  std::ostream& Write(std::ostream& strm) const {
    WriteWeight(strm, value1_);
    return WriteWeight(strm, value2_);
  }

 protected:
  void SetValue1(const W1& w) { value1_ = w; }
  void SetValue2(const W2& w) { value2_ = w; }

 private:
  W1 value1_;
  W2 value2_;
};

template <class W1, class W2>
inline bool operator==(const PairWeight<W1, W2>& w1,
                       const PairWeight<W1, W2>& w2) {
  return w1.Value1() == w2.Value1() && w1.Value2() == w2.Value2();
}

template <class W1, class W2>
inline bool operator!=(const PairWeight<W1, W2>& w1,
                       const PairWeight<W1, W2>& w2) {
  return !(w1 == w2);
}

// Both components approximately equal.
template <class W1, class W2>
inline bool NearlyEqual(const PairWeight<W1, W2>& w1,
                        const PairWeight<W1, W2>& w2, float delta = kDelta) {
  return NearlyEqual(w1.Value1(), w2.Value1(), delta) &&
         NearlyEqual(w1.Value2(), w2.Value2(), delta);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PAIR_WEIGHT_H_
