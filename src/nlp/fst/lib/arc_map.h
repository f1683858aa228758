// In-place rewrites of a mutable FST state by state.
//
// ArcMap replaces every arc by mapper(arc) and every final weight by the
// weight of mapper(Arc(0, 0, final weight, kNoStateId)). The mapper also
// tells which symbol tables survive and what becomes of the properties:
//
//   A operator()(const A& arc) const;
//   bool KeepInputSymbols() const;
//   bool KeepOutputSymbols() const;
//   uint64_t Properties(uint64_t props) const;  // The word afterwards.
//
// StateMap replaces the arcs of every state by those a state mapper hands
// out, and its final weight by the mapper's:
//
//   StateId Start() const;
//   void SetState(StateId s);   // Loads the arcs of s.
//   bool Done() const;  const A& Value() const;  void Next();
//   Weight Final(StateId s) const;
//   uint64_t Properties(uint64_t props) const;
//
// Both leave an FST without a start state unchanged (ArcMap still drops the
// symbol tables the mapper does not keep).

#ifndef NLP_FST_LIB_ARC_MAP_H_
#define NLP_FST_LIB_ARC_MAP_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

template <class A, class Mapper>
void ArcMap(MutableFst<A>* fst, Mapper* mapper) {
  using StateId = typename A::StateId;
  if (!mapper->KeepInputSymbols()) fst->SetInputSymbols(nullptr);
  if (!mapper->KeepOutputSymbols()) fst->SetOutputSymbols(nullptr);
  if (fst->Start() == kNoStateId) return;
  const uint64_t props = fst->Properties(kFstProperties, false);
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    for (MutableArcIterator<MutableFst<A>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      aiter.SetValue((*mapper)(aiter.Value()));
    }
    fst->SetFinal(s, (*mapper)(A(0, 0, fst->Final(s), kNoStateId)).weight);
  }
  fst->SetProperties(mapper->Properties(props), kFstProperties);
}

template <class A, class Mapper>
void StateMap(MutableFst<A>* fst, Mapper* mapper) {
  using StateId = typename A::StateId;
  if (fst->Start() == kNoStateId) return;
  const uint64_t props = fst->Properties(kFstProperties, false);
  fst->SetStart(mapper->Start());
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    mapper->SetState(s);
    fst->DeleteArcs(s);
    for (; !mapper->Done(); mapper->Next()) fst->AddArc(s, mapper->Value());
    fst->SetFinal(s, mapper->Final(s));
  }
  fst->SetProperties(mapper->Properties(props), kFstProperties);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ARC_MAP_H_
