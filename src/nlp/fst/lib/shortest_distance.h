// Single-source shortest distance: for every state, Plus over the paths from
// the source of their weights; in reverse mode, Plus over the paths from the
// state to a final state of their weights times the final weight. A generic
// relaxation driven by a state queue, settling once no distance changes by
// more than delta.
//
//   std::vector<TropicalWeight> distance;
//   ShortestDistance(fst, &distance, /*reverse=*/true, kDelta);
//   if (distance.size() == 1 && !distance[0].Member()) { /* failed */ }
//
// The result covers the states the run touched (one past the largest id);
// states beyond it count as Zero. A failure (a weight that is not a member,
// an input with the "error" property, a cycle of negative weight that keeps
// improving) gives the one-element vector holding the bad weight.

#ifndef NLP_FST_LIB_SHORTEST_DISTANCE_H_
#define NLP_FST_LIB_SHORTEST_DISTANCE_H_

#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/auto_queue.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

template <class Arc, class Queue, class ArcFilter>
struct ShortestDistanceOptions {
  using StateId = typename Arc::StateId;

  // The queue is the caller's; the run clears it first.
  ShortestDistanceOptions(Queue* state_queue, ArcFilter arc_filter,
                          StateId source = kNoStateId, float delta = kDelta,
                          bool first_path = false)
      : state_queue(state_queue),
        arc_filter(arc_filter),
        source(source),
        delta(delta),
        first_path(first_path) {}

  Queue* state_queue;
  ArcFilter arc_filter;
  StateId source;   // kNoStateId: the start state.
  float delta;      // Changes up to delta are not propagated.
  bool first_path;  // Stop at the first dequeued final state.
};

// The core, over the options' queue and filter.
template <class Arc, class Queue, class ArcFilter>
void ShortestDistance(
    const Fst<Arc>& fst, std::vector<typename Arc::Weight>* distance,
    const ShortestDistanceOptions<Arc, Queue, ArcFilter>& opts);

// From the start state over all arcs, with an AutoQueue; reverse gives the
// distances to the final states.
template <class Arc>
void ShortestDistance(const Fst<Arc>& fst,
                      std::vector<typename Arc::Weight>* distance, bool reverse,
                      float delta = kDelta);

namespace internal {

// The reverse mode of the function above: a shortest distance over the
// reversed FST, read back onto fst's states. Weight pushing calls it for the
// left Gallic arc, whose forward sum does not exist.
template <class Arc>
void ReverseShortestDistance(const Fst<Arc>& fst,
                             std::vector<typename Arc::Weight>* distance,
                             float delta);

}  // namespace internal

// Instantiated once, in shortest_distance.cc.
extern template void ShortestDistance(
    const Fst<StdArc>&, std::vector<TropicalWeight>*,
    const ShortestDistanceOptions<StdArc, AutoQueue, AnyArcFilter<StdArc>>&);
extern template void ShortestDistance(
    const Fst<StdReverseArc>&, std::vector<TropicalWeight>*,
    const ShortestDistanceOptions<StdReverseArc, AutoQueue,
                                  AnyArcFilter<StdReverseArc>>&);
extern template void ShortestDistance(const Fst<StdArc>&,
                                      std::vector<TropicalWeight>*, bool,
                                      float);
extern template void ShortestDistance(
    const Fst<ReverseLeftGallicArc>&, std::vector<RightGallicWeight>*,
    const ShortestDistanceOptions<ReverseLeftGallicArc, AutoQueue,
                                  AnyArcFilter<ReverseLeftGallicArc>>&);
extern template void internal::ReverseShortestDistance(
    const Fst<LeftGallicArc>&, std::vector<LeftGallicWeight>*, float);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHORTEST_DISTANCE_H_
