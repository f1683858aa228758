// Pruning: deletes, in place, every state and arc whose best successful path
// weighs more than the best path of the FST times the weight threshold, and
// takes at most state_threshold states into the search.
//
//   PruneOptions<StdArc, AnyArcFilter<StdArc>> opts(threshold, kNoStateId);
//   Prune(&fst, opts);
//
// The distances to the final states are computed (reverse shortest
// distance) unless the options bring them. When they cannot be computed
// (the one-element bad result), the FST is left unchanged with the "error"
// property.

#ifndef NLP_FST_LIB_PRUNE_H_
#define NLP_FST_LIB_PRUNE_H_

#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

template <class Arc, class ArcFilter>
struct PruneOptions {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  explicit PruneOptions(Weight weight_threshold,
                        StateId state_threshold = kNoStateId,
                        ArcFilter filter = ArcFilter(),
                        const std::vector<Weight>* distance = nullptr,
                        float delta = kDelta)
      : weight_threshold(weight_threshold),
        state_threshold(state_threshold),
        filter(filter),
        distance(distance),
        delta(delta) {}

  Weight weight_threshold;  // How much worse than the best a path may be.
  StateId state_threshold;  // Most states searched; kNoStateId: no limit.
  ArcFilter filter;
  const std::vector<Weight>* distance;  // Reverse distances, or null.
  float delta;  // Of the reverse shortest distance when computed here.
};

template <class Arc, class ArcFilter>
void Prune(MutableFst<Arc>* fst, const PruneOptions<Arc, ArcFilter>& opts);

// Instantiated once, in prune.cc.
extern template void Prune(MutableFst<StdArc>*,
                           const PruneOptions<StdArc, AnyArcFilter<StdArc>>&);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PRUNE_H_
