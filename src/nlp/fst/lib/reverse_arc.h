// The arc of a reversed FST: the fields of A with the reverse of A's weight
// (the tropical weight is its own reverse; a left Gallic weight reverses to
// a right one).

#ifndef NLP_FST_LIB_REVERSE_ARC_H_
#define NLP_FST_LIB_REVERSE_ARC_H_

#include <string>
#include <utility>

#include "nlp/fst/lib/arc.h"

namespace nlp_fst {

template <class A>
struct ReverseArc {
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight::ReverseWeight;

  ReverseArc() = default;
  ReverseArc(Label ilabel, Label olabel, Weight weight, StateId nextstate)
      : ilabel(ilabel),
        olabel(olabel),
        weight(std::move(weight)),
        nextstate(nextstate) {}

  // "reverse_" and A's type name.
  static const std::string& Type() {
    static const std::string* const type =
        new std::string("reverse_" + A::Type());
    return *type;
  }

  Label ilabel = 0;
  Label olabel = 0;
  Weight weight;
  StateId nextstate = kNoStateId;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_REVERSE_ARC_H_
