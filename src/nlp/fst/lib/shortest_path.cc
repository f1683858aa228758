// The single shortest path of tropical FSTs.

#include "nlp/fst/lib/shortest_path.h"

#include "nlp/fst/lib/shortest_path-inl.h"

namespace nlp_fst {

// Instantiates the caller's-queue form for StdArc with QueueBase* as the queue type, matching the
// header's extern declaration, so callers cast their queue to QueueBase*.
template void ShortestPath(const Fst<StdArc>&, MutableFst<StdArc>*,
                           std::vector<TropicalWeight>*, QueueBase*, unsigned,
                           bool, bool, TropicalWeight, StdArc::StateId);
// Instantiates the AutoQueue form for StdArc; its body calls the instantiation above.
template void ShortestPath(const Fst<StdArc>&, MutableFst<StdArc>*, unsigned,
                           bool, bool, TropicalWeight, StdArc::StateId);

}  // namespace nlp_fst
