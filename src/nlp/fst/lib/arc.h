// The arc record of the FST library and the three plain arc types.
//
// Label 0 is epsilon; kNoLabel (-1) stands for no label and kNoStateId (-1)
// for no state.

#ifndef NLP_FST_LIB_ARC_H_
#define NLP_FST_LIB_ARC_H_

#include <cstdint>
#include <string>

#include "nlp/fst/lib/float_weight.h"

namespace nlp_fst {

constexpr int32_t kNoLabel = -1;
constexpr int32_t kNoStateId = -1;

// One transition: input label, output label, weight and destination state, in
// that order (the constant-FST file stores arcs with this layout).
template <class W>
struct ArcTpl {
  using Weight = W;
  using Label = int32_t;
  using StateId = int32_t;

  ArcTpl() = default;
  ArcTpl(Label ilabel, Label olabel, const Weight& weight, StateId nextstate)
      : ilabel(ilabel), olabel(olabel), weight(weight), nextstate(nextstate) {}

  // "standard" over the tropical weight, else the weight's own type name.
  static const std::string& Type() {
    static const std::string type =
        Weight::Type() == "tropical" ? std::string("standard") : Weight::Type();
    return type;
  }

  Label ilabel = 0;
  Label olabel = 0;
  Weight weight;
  StateId nextstate = kNoStateId;
};

using StdArc = ArcTpl<TropicalWeight>;
using LogArc = ArcTpl<LogWeight>;
using Log64Arc = ArcTpl<Log64Weight>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ARC_H_
