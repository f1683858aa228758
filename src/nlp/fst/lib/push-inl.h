// Template bodies of push.h.

#ifndef NLP_FST_LIB_PUSH_INL_H_
#define NLP_FST_LIB_PUSH_INL_H_

#include <cstdint>
#include <vector>

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/push.h"
#include "nlp/fst/lib/shortest_distance.h"

namespace nlp_fst {

// Divides each arc's weight, after multiplying in its target's distance, by its source's distance,
// and each final weight by its own state's distance. It then multiplies the start's distance back
// in front, so complete path weights keep their totals.
template <class Arc>
void Reweight(MutableFst<Arc>* fst,
              const std::vector<typename Arc::Weight>& distance,
              ReweightType type) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  if (type != kReweightToInitialState) {
    FSTERROR() << "Reweight: only reweighting toward the initial state is "
                  "supported";
    fst->SetProperties(kError, kError);
    return;
  }
  if (fst->NumStates() == 0) return;
  // A failed vector only marks the result: the loop still divides state 0 by the single non-member
  // weight.
  const bool failed = distance.size() == 1 && !distance[0].Member();
  const StateId nd = static_cast<StateId>(distance.size());
  for (StateId s = 0; s < fst->NumStates() && s < nd; ++s) {
    const Weight& ds = distance[s];
    // A state with Zero distance reaches no final state; skipping it avoids dividing by Zero. Arcs
    // into such states, or into states past the vector's end, keep their weights.
    if (ds == Weight::Zero()) continue;
    for (MutableArcIterator<MutableFst<Arc>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      Arc arc = aiter.Value();
      const StateId n = arc.nextstate;
      if (n >= nd || distance[n] == Weight::Zero()) continue;
      arc.weight = Divide(Times(arc.weight, distance[n]), ds, DIVIDE_LEFT);
      aiter.SetValue(arc);
    }
    fst->SetFinal(s, Divide(fst->Final(s), ds, DIVIDE_LEFT));
  }
  const StateId start = fst->Start();
  const Weight start_weight =
      start != kNoStateId && start < nd ? distance[start] : Weight::Zero();
  if (start_weight != Weight::One() && start_weight != Weight::Zero()) {
    // When no arc enters the start, the start weight can be multiplied once into its arcs and
    // final weight. Otherwise a path coming back through the start would take it twice, so a new
    // start carries it on one epsilon arc.
    if (fst->Properties(kAcyclicAtInitialState, true)) {
      for (MutableArcIterator<MutableFst<Arc>> aiter(fst, start); !aiter.Done();
           aiter.Next()) {
        Arc arc = aiter.Value();
        arc.weight = Times(start_weight, arc.weight);
        aiter.SetValue(arc);
      }
      fst->SetFinal(start, Times(start_weight, fst->Final(start)));
    } else {
      const StateId new_start = fst->AddState();
      fst->AddArc(new_start, Arc(0, 0, start_weight, start));
      fst->SetStart(new_start);
    }
  }
  // The known bits are kept except weighted, unweighted and coaccessible, which are dropped;
  // kError is added when the distances had failed.
  const uint64_t props = fst->Properties(kFstProperties, false);
  fst->SetProperties((props & ~(kWeighted | kUnweighted | kCoaccessible)) |
                         (failed ? kError : 0),
                     kFstProperties);
}

template <class Arc>
void Push(MutableFst<Arc>* fst, ReweightType type, float delta,
          bool remove_total_weight) {
  // Only remove_total_weight is checked here; an unsupported type reaches Reweight, which reports
  // it.
  if (remove_total_weight) {
    FSTERROR() << "Push: removing the total weight is not supported";
    fst->SetProperties(kError, kError);
    return;
  }
  std::vector<typename Arc::Weight> distance;
  internal::ReverseShortestDistance(*fst, &distance, delta);
  Reweight(fst, distance, type);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PUSH_INL_H_
