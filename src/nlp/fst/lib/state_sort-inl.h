/*
 * Implements StateSort by copying each state's final weight and arcs into buffers indexed by the
 * new numbers, with arc targets remapped through order. It then deletes all states and rebuilds
 * them in the new order. The start state and the error property are read before the delete and
 * restored afterwards.
 */
#ifndef NLP_FST_LIB_STATE_SORT_INL_H_
#define NLP_FST_LIB_STATE_SORT_INL_H_

#include <utility>
#include <vector>

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/state_sort.h"

namespace nlp_fst {

template <class Arc>
void StateSort(MutableFst<Arc>* fst,
               const std::vector<typename Arc::StateId>& order) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  const StateId num_states = fst->NumStates();
  if (order.size() != static_cast<size_t>(num_states)) {
    FSTERROR() << "StateSort: bad order vector size: " << order.size();
    fst->SetProperties(kError, kError);
    return;
  }
  if (num_states == 0) return;
  // Copy every state out under its new number, then rebuild.
  std::vector<Weight> finals(num_states, Weight::Zero());
  std::vector<std::vector<Arc>> arcs(num_states);
  for (StateId s = 0; s < num_states; ++s) {
    // In the test chain order is {0, 2, 1}: old state 2 becomes 1, so its arc to old state 1 is
    // stored under 1 with target 2.
    const StateId t = order[s];
    finals[t] = fst->Final(s);
    for (ArcIterator<Fst<Arc>> aiter(*fst, s); !aiter.Done(); aiter.Next()) {
      Arc arc = aiter.Value();
      arc.nextstate = order[arc.nextstate];
      arcs[t].push_back(arc);
    }
  }
  const StateId start = fst->Start();
  // Read before DeleteStates, so an FST already in error still carries the property after the
  // rebuild.
  const uint64_t error = fst->Properties(kError, false);
  fst->DeleteStates();
  fst->ReserveStates(num_states);
  for (StateId s = 0; s < num_states; ++s) fst->AddState();
  for (StateId s = 0; s < num_states; ++s) {
    fst->SetFinal(s, finals[s]);
    fst->ReserveArcs(s, arcs[s].size());
    for (const Arc& arc : arcs[s]) fst->AddArc(s, arc);
  }
  if (start != kNoStateId) fst->SetStart(order[start]);
  if (error) fst->SetProperties(kError, kError);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STATE_SORT_INL_H_
