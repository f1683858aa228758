// The product semiring of two weights: every operation component by
// component. With a string weight first and the tropical weight second it is
// the Gallic weight (gallic_weight.h).

#ifndef NLP_FST_LIB_PRODUCT_WEIGHT_H_
#define NLP_FST_LIB_PRODUCT_WEIGHT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "nlp/fst/lib/pair_weight.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

// Adds to PairWeight the semiring constants, type name, membership, hashing, quantizing and
// reversal, each built from the two components. The free Plus, Times and Divide below also work
// component by component.
template <class W1, class W2>
class ProductWeight : public PairWeight<W1, W2> {
 public:
  using ReverseWeight =
      ProductWeight<typename W1::ReverseWeight, typename W2::ReverseWeight>;

  ProductWeight() = default;
  ProductWeight(W1 w1, W2 w2) : PairWeight<W1, W2>(std::move(w1), w2) {}
  explicit ProductWeight(const PairWeight<W1, W2>& w) : PairWeight<W1, W2>(w) {}

  // Built once on first use and never deleted, so the reference stays usable even during static
  // destruction.
  static const ProductWeight& Zero() {
    static const ProductWeight* const zero =
        new ProductWeight(PairWeight<W1, W2>::Zero());
    return *zero;
  }
  static const ProductWeight& One() {
    static const ProductWeight* const one =
        new ProductWeight(PairWeight<W1, W2>::One());
    return *one;
  }
  static const ProductWeight& NoWeight() {
    static const ProductWeight* const no_weight =
        new ProductWeight(PairWeight<W1, W2>::NoWeight());
    return *no_weight;
  }

  // "<first type>_X_<second type>".
  static const std::string& Type() {
    // Built once, on the first call, from the two component type names.
    static const std::string* const type =
        new std::string(W1::Type() + "_X_" + W2::Type());
    return *type;
  }

  // A pair belongs to the semiring only if both of its components do.
  bool Member() const {
    return this->Value1().Member() && this->Value2().Member();
  }

  // The first component's hash rotated left by 5 bits (in 32 bits), xor the
  // second's.
  size_t Hash() const {
    // Both hashes are cut to 32 bits first. Without the rotation, equal component hashes would
    // always give 0. For example, h1 = 1 rotates to 32, and h1 = 0x80000000 wraps to 16, before
    // the xor.
    const uint32_t h1 = static_cast<uint32_t>(this->Value1().Hash());
    const uint32_t h2 = static_cast<uint32_t>(this->Value2().Hash());
    return static_cast<uint32_t>((h1 << 5) | (h1 >> 27)) ^ h2;
  }

  // The same delta quantizes both components.
  ProductWeight Quantize(float delta = kDelta) const {
    return ProductWeight(this->Value1().Quantize(delta),
                         this->Value2().Quantize(delta));
  }

  // ReverseWeight pairs the component reverse types, so reversal works on each side.
  ReverseWeight Reverse() const {
    return ReverseWeight(this->Value1().Reverse(), this->Value2().Reverse());
  }
};

template <class W1, class W2>
inline ProductWeight<W1, W2> Plus(const ProductWeight<W1, W2>& w1,
                                  const ProductWeight<W1, W2>& w2) {
  // For example, with two tropical components Plus takes the min of each: (1, 4) + (2, 3) = (1,
  // 3).
  return ProductWeight<W1, W2>(Plus(w1.Value1(), w2.Value1()),
                               Plus(w1.Value2(), w2.Value2()));
}

template <class W1, class W2>
inline ProductWeight<W1, W2> Times(const ProductWeight<W1, W2>& w1,
                                   const ProductWeight<W1, W2>& w2) {
  // With two tropical components, (1, 4) times (2, 3) is (3, 7).
  return ProductWeight<W1, W2>(Times(w1.Value1(), w2.Value1()),
                               Times(w1.Value2(), w2.Value2()));
}

template <class W1, class W2>
inline ProductWeight<W1, W2> Divide(const ProductWeight<W1, W2>& w1,
                                    const ProductWeight<W1, W2>& w2,
                                    DivideType type = DIVIDE_ANY) {
  // The one DivideType is passed to both components, so the side of the division is the same for
  // each.
  return ProductWeight<W1, W2>(Divide(w1.Value1(), w2.Value1(), type),
                               Divide(w1.Value2(), w2.Value2(), type));
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PRODUCT_WEIGHT_H_
