// The single best (least-weight) successful path of an FST, written into a
// mutable FST as a chain: state 0 is the final state and the start state has
// the highest number, each arc a copy of the input arc it follows.
//
//   VectorFst<StdArc> best;
//   ShortestPath(lattice, &best);
//
// A best-first search with back-pointers; among paths of equal weight the
// one reached first in queue order wins. No path (no start state, no final
// state reached) gives an empty result; a weight that is not a member gives
// an empty result with the "error" property. Only one path is ever
// produced: n other than 1 or a threshold is an error (FSTERROR) and an
// empty result with the "error" property.

#ifndef NLP_FST_LIB_SHORTEST_PATH_H_
#define NLP_FST_LIB_SHORTEST_PATH_H_

#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/queue.h"

namespace nlp_fst {

// Searches with the caller's queue, which must order states by *distance
// (the search's distances from the start state, which it overwrites): a
// NaturalShortestFirstQueue over distance, for example.
template <class Arc, class Queue>
void ShortestPath(const Fst<Arc>& ifst, MutableFst<Arc>* ofst,
                  std::vector<typename Arc::Weight>* distance, Queue* queue,
                  unsigned n = 1, bool unique = false, bool first_path = false,
                  typename Arc::Weight weight_threshold = Arc::Weight::Zero(),
                  typename Arc::StateId state_threshold = kNoStateId);

// Searches with an AutoQueue over ifst.
template <class Arc>
void ShortestPath(const Fst<Arc>& ifst, MutableFst<Arc>* ofst, unsigned n = 1,
                  bool unique = false, bool first_path = false,
                  typename Arc::Weight weight_threshold = Arc::Weight::Zero(),
                  typename Arc::StateId state_threshold = kNoStateId);

// Instantiated once, in shortest_path.cc.
extern template void ShortestPath(const Fst<StdArc>&, MutableFst<StdArc>*,
                                  std::vector<TropicalWeight>*, QueueBase*,
                                  unsigned, bool, bool, TropicalWeight,
                                  StdArc::StateId);
extern template void ShortestPath(const Fst<StdArc>&, MutableFst<StdArc>*,
                                  unsigned, bool, bool, TropicalWeight,
                                  StdArc::StateId);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHORTEST_PATH_H_
