// Template body of prune.h.

#ifndef NLP_FST_LIB_PRUNE_INL_H_
#define NLP_FST_LIB_PRUNE_INL_H_

#include <vector>

#include "nlp/fst/lib/heap.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/prune.h"
#include "nlp/fst/lib/shortest_distance.h"
#include "nlp/fst/lib/state_weight_compare.h"

namespace nlp_fst {

// Searches best-first from the start state, where idistance holds the best weight found so far
// from the start and fdistance the weight onward to the final states. Every state popped from the
// heap is kept, and final weights and arcs whose best complete path is worse than limit are cut.
// States never popped, together with the extra dead state, are deleted at the end.
template <class Arc, class ArcFilter>
void Prune(MutableFst<Arc>* fst, const PruneOptions<Arc, ArcFilter>& opts) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  const StateId n = fst->NumStates();
  if (n == 0) return;
  std::vector<Weight> idistance(n, Weight::Zero());
  std::vector<Weight> tmp;
  if (opts.distance == nullptr) {
    ShortestDistance(*fst, &tmp, true, opts.delta);
  }
  const std::vector<Weight>& fdistance =
      opts.distance != nullptr ? *opts.distance : tmp;
  if (fdistance.size() == 1 && !fdistance[0].Member()) {
    fst->SetProperties(kError, kError);
    return;
  }
  const StateId start = fst->Start();
  // A start of kNoStateId casts to the largest size_t, so an FST without a start also lands here
  // and is emptied, as is one whose start reaches no final state.
  if (opts.state_threshold == 0 ||
      fdistance.size() <= static_cast<size_t>(start) ||
      fdistance[start] == Weight::Zero()) {
    fst->DeleteStates();
    return;
  }
  const NaturalLess<Weight> less;
  Heap<StateId, PruneCompare<StateId, Weight>, false> heap(
      PruneCompare<StateId, Weight>(idistance, fdistance));
  std::vector<bool> visited(n, false);
  std::vector<int> key(n, -1);
  // dead[0] is an extra state past the n original ones. Arcs cut below are pointed at it, so they
  // go when dead is deleted, and reverse gives Zero for it and for any state past fdistance's end.
  std::vector<StateId> dead = {fst->AddState()};
  auto reverse = [&fdistance](StateId s) {
    return static_cast<size_t>(s) < fdistance.size() ? fdistance[s]
                                                     : Weight::Zero();
  };
  // In the tropical semiring a best path of 2 and a threshold of 3 give a limit of 5, and
  // less(limit, w) holds for any w worse than 5, such as 6.
  const Weight limit = Times(fdistance[start], opts.weight_threshold);
  StateId taken = 0;
  if (!less(limit, fdistance[start])) {
    idistance[start] = Weight::One();
    key[start] = heap.Insert(start);
    taken = 1;
  }
  while (!heap.Empty()) {
    const StateId s = heap.Pop();
    key[s] = -1;
    visited[s] = true;
    if (less(limit, Times(idistance[s], fst->Final(s)))) {
      fst->SetFinal(s, Weight::Zero());
    }
    for (MutableArcIterator<MutableFst<Arc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      Arc arc = aiter.Value();
      if (!opts.filter(arc)) continue;
      const Weight w1 = Times(idistance[s], arc.weight);
      const Weight w = Times(w1, reverse(arc.nextstate));
      if (less(limit, w)) {
        arc.nextstate = dead[0];
        aiter.SetValue(arc);
        continue;
      }
      const StateId next = arc.nextstate;
      if (less(w1, idistance[next])) idistance[next] = w1;
      if (visited[next]) continue;
      // Once taken reaches state_threshold no new state enters the heap, but states already queued
      // still get their distances updated.
      if (opts.state_threshold != kNoStateId && taken >= opts.state_threshold) {
        continue;
      }
      if (key[next] == -1) {
        key[next] = heap.Insert(next);
        ++taken;
      } else {
        heap.Update(key[next], next);
      }
    }
  }
  for (StateId s = 0; s < n; ++s) {
    if (!visited[s]) dead.push_back(s);
  }
  fst->DeleteStates(dead);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PRUNE_INL_H_
