// Template body of reverse.h.

#ifndef NLP_FST_LIB_REVERSE_INL_H_
#define NLP_FST_LIB_REVERSE_INL_H_

#include <cstdint>

#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/reverse.h"

namespace nlp_fst {

// Builds ofst one input state at a time. Arc targets may lie beyond the current state count, which
// is why the AddState loops grow ofst on demand.
template <class Arc, class RevArc>
void Reverse(const Fst<Arc>& ifst, MutableFst<RevArc>* ofst) {
  using StateId = typename Arc::StateId;
  using RevWeight = typename RevArc::Weight;
  // The bits that survive reversal unchanged.
  constexpr uint64_t kReverseKept = kError | kAcceptor | kNotAcceptor |
                                    kInputOutputEpsilons | kInputEpsilons |
                                    kOutputEpsilons | kWeighted | kUnweighted |
                                    kCyclic | kAcyclic;

  ofst->DeleteStates();
  ofst->SetInputSymbols(ifst.InputSymbols());
  ofst->SetOutputSymbols(ifst.OutputSymbols());
  // The extra reserved state is the new start.
  if (ifst.Properties(kExpanded, false)) {
    ofst->ReserveStates(CountStates(ifst) + 1);
  }
  // ofst was emptied, so super is state 0 and input state s maps to s + 1.
  const StateId super = ofst->AddState();
  ofst->SetStart(super);
  const StateId start = ifst.Start();
  for (StateIterator<Fst<Arc>> siter(ifst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    const StateId os = s + 1;
    while (ofst->NumStates() <= os) ofst->AddState();
    if (s == start) ofst->SetFinal(os, RevWeight::One());
    const typename Arc::Weight final_weight = ifst.Final(s);
    if (final_weight != Arc::Weight::Zero()) {
      // A final state of ifst becomes the target of an epsilon arc from super carrying its
      // reversed final weight. For example, state 2 final with 0.5 gives super the arc 0:0/0.5->3.
      ofst->AddArc(super, RevArc(0, 0, final_weight.Reverse(), os));
    }
    for (ArcIterator<Fst<Arc>> aiter(ifst, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      const StateId on = arc.nextstate + 1;
      while (ofst->NumStates() <= on) ofst->AddState();
      // An arc s->t becomes an arc from t+1 back to s+1 with the same labels.
      ofst->AddArc(on,
                   RevArc(arc.ilabel, arc.olabel, arc.weight.Reverse(), os));
    }
  }
  // Only the bits in kReverseKept pass over from ifst, OR-ed with what ofst already records of
  // itself.
  const uint64_t iprops = ifst.Properties(kReverseKept, false);
  ofst->SetProperties(ofst->Properties(kFstProperties, false) | iprops,
                      kFstProperties);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_REVERSE_INL_H_
