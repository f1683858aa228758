// The Gallic arc: an arc of A whose weight is the Gallic weight over A's
// weight (gallic_weight.h), carrying the output labels in the weight. The
// arcs the system uses are over StdArc with the left or the restricted
// string type.

#ifndef NLP_FST_LIB_GALLIC_ARC_H_
#define NLP_FST_LIB_GALLIC_ARC_H_

#include <string>
#include <utility>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/gallic_weight.h"

namespace nlp_fst {

template <class A, StringType S = kLeftString>
struct GallicArc {
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = GallicWeight<Label, typename A::Weight, S>;

  GallicArc() = default;
  GallicArc(Label ilabel, Label olabel, Weight weight, StateId nextstate)
      : ilabel(ilabel),
        olabel(olabel),
        weight(std::move(weight)),
        nextstate(nextstate) {}

  // "gallic_" and A's type name; only the left Gallic arc is named.
  static const std::string& Type() {
    static_assert(S == kLeftString, "only the left Gallic arc is named");
    static const std::string* const type =
        new std::string("gallic_" + A::Type());
    return *type;
  }

  Label ilabel = 0;
  Label olabel = 0;
  Weight weight;
  StateId nextstate = kNoStateId;
};

// Rounds the weight of Gallic arcs to a multiple of delta (the string is
// kept): labels and next state pass through, so a final weight presented as
// an arc with next state -1 comes back as one.
template <class A>
class QuantizeMapper {
 public:
  explicit QuantizeMapper(float delta = kDelta) : delta_(delta) {}

  A operator()(const A& arc) const {
    return A(arc.ilabel, arc.olabel, arc.weight.Quantize(delta_),
             arc.nextstate);
  }

  float Delta() const { return delta_; }

 private:
  float delta_;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GALLIC_ARC_H_
