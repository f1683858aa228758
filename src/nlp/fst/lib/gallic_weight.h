// The Gallic weight: a string of output labels (string_weight.h) paired with
// a weight W, so that a transducer can be handled by the algorithms for
// weighted acceptors once each arc's output label is moved into its weight.
//
//   using Gallic = GallicWeight<int, TropicalWeight, kLeftString>;
//   Gallic w(Gallic::StringW(3), 0.5);   // output 3, cost 0.5
//
// The string type decides how sums behave (string_weight.h).

#ifndef NLP_FST_LIB_GALLIC_WEIGHT_H_
#define NLP_FST_LIB_GALLIC_WEIGHT_H_

#include <utility>

#include "nlp/fst/lib/product_weight.h"
#include "nlp/fst/lib/string_weight.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

template <class L, class W, StringType S>
class GallicWeight : public ProductWeight<StringWeight<L, S>, W> {
 public:
  using Label = L;
  using StringW = StringWeight<L, S>;
  using Base = ProductWeight<StringW, W>;
  using ReverseWeight =
      GallicWeight<L, typename W::ReverseWeight, ReverseStringType(S)>;

  GallicWeight() = default;
  GallicWeight(StringW w1, W w2) : Base(std::move(w1), w2) {}
  explicit GallicWeight(const Base& w) : Base(w) {}

  static const GallicWeight& Zero() {
    static const GallicWeight* const zero = new GallicWeight(Base::Zero());
    return *zero;
  }
  static const GallicWeight& One() {
    static const GallicWeight* const one = new GallicWeight(Base::One());
    return *one;
  }
  static const GallicWeight& NoWeight() {
    static const GallicWeight* const no_weight =
        new GallicWeight(Base::NoWeight());
    return *no_weight;
  }

  GallicWeight Quantize(float delta = kDelta) const {
    return GallicWeight(Base::Quantize(delta));
  }

  ReverseWeight Reverse() const {
    return ReverseWeight(this->Value1().Reverse(), this->Value2().Reverse());
  }
};

template <class L, class W, StringType S>
inline GallicWeight<L, W, S> Plus(const GallicWeight<L, W, S>& w1,
                                  const GallicWeight<L, W, S>& w2) {
  using Base = typename GallicWeight<L, W, S>::Base;
  return GallicWeight<L, W, S>(
      Plus(static_cast<const Base&>(w1), static_cast<const Base&>(w2)));
}

template <class L, class W, StringType S>
inline GallicWeight<L, W, S> Times(const GallicWeight<L, W, S>& w1,
                                   const GallicWeight<L, W, S>& w2) {
  using Base = typename GallicWeight<L, W, S>::Base;
  return GallicWeight<L, W, S>(
      Times(static_cast<const Base&>(w1), static_cast<const Base&>(w2)));
}

template <class L, class W, StringType S>
inline GallicWeight<L, W, S> Divide(const GallicWeight<L, W, S>& w1,
                                    const GallicWeight<L, W, S>& w2,
                                    DivideType type = DIVIDE_ANY) {
  using Base = typename GallicWeight<L, W, S>::Base;
  return GallicWeight<L, W, S>(
      Divide(static_cast<const Base&>(w1), static_cast<const Base&>(w2), type));
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GALLIC_WEIGHT_H_
