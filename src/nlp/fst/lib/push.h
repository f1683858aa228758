// Weight pushing: moves weight toward the initial state. Every state's
// distance to the final states is folded into the weights of the arcs that
// enter and leave it, so that equivalent states end up with identical arcs.
// On left Gallic weights the common prefix of the output strings and the
// least cost of the paths leaving a state move toward the start.
//
//   Push(&gallic_fst, kReweightToInitialState, kDelta, false);
//
// Reweight does the folding for a given distance vector, for the tropical
// and the Gallic arc alike (minimization reweights tropical FSTs with its own
// distances).

#ifndef NLP_FST_LIB_PUSH_H_
#define NLP_FST_LIB_PUSH_H_

#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

enum ReweightType { kReweightToInitialState = 0, kReweightToFinalState = 1 };

// Reweights toward the initial state by distance (the distance of state s to
// the final states; states at or past its end are left alone). An arc into n
// gets Divide(Times(w, d(n)), d(s)), a final weight Divide(f, d(s)); the
// start's distance is multiplied back onto the start state's arcs and final
// weight when no arc enters the start state, else carried by a new start
// state with one epsilon arc. A distance vector that is a failed shortest
// distance (one non-member) reweights likewise and sets the "error" property.
// Only kReweightToInitialState is supported; the other is an error.
template <class Arc>
void Reweight(MutableFst<Arc>* fst,
              const std::vector<typename Arc::Weight>& distance,
              ReweightType type);

// Reweights fst by its own distances to the final states (a reverse shortest
// distance settled to delta). Removing the total weight is not supported:
// asking for it is an error.
template <class Arc>
void Push(MutableFst<Arc>* fst, ReweightType type, float delta = kDelta,
          bool remove_total_weight = false);

// Instantiated once, in push.cc.
extern template void Reweight(MutableFst<StdArc>*,
                              const std::vector<TropicalWeight>&, ReweightType);
extern template void Reweight(MutableFst<LeftGallicArc>*,
                              const std::vector<LeftGallicWeight>&,
                              ReweightType);
extern template void Push(MutableFst<LeftGallicArc>*, ReweightType, float,
                          bool);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PUSH_H_
