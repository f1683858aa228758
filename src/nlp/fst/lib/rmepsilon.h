// Epsilon removal: removes, in place, every arc whose input and output
// labels are both epsilon, without changing the weighted relation. Each state
// that is the start state or the target of a labelled arc gets, instead of
// its epsilon paths, copies of the labelled arcs and final weights reachable
// through them, weighted by the shortest epsilon distance; arcs with equal
// labels and target are merged into one. Other states lose their arcs and,
// with connect, are trimmed away.
//
//   RmEpsilon(&fst);
//
// A weight that is not a member in a closure, or an input with the "error"
// property, gives an FST with the "error" property whose states from then on
// lose their arcs. A stored "acyclic" bit that the epsilon arcs contradict is
// an error (FSTERROR) and leaves the FST unchanged but for the "error" bit.

#ifndef NLP_FST_LIB_RMEPSILON_H_
#define NLP_FST_LIB_RMEPSILON_H_

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

// A weight threshold other than Zero or a state threshold prunes the result
// (Prune); connect trims it (Connect).
template <class Arc>
void RmEpsilon(MutableFst<Arc>* fst, bool connect = true,
               typename Arc::Weight weight_threshold = Arc::Weight::Zero(),
               typename Arc::StateId state_threshold = kNoStateId,
               float delta = kDelta);

// Instantiated once, in rmepsilon.cc.
extern template void RmEpsilon(MutableFst<StdArc>*, bool, TropicalWeight,
                               StdArc::StateId, float);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_RMEPSILON_H_
