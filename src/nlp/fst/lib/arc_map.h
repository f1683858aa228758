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
//
// A mapper may also say what becomes of a final weight that maps to an arc
// with labels (FinalAction(); kNoSuperfinal when it has none):
// kNoSuperfinal keeps the mapped weight as the final weight,
// kAllowSuperfinal routes such a weight on an arc into one new superfinal
// state, kRequireSuperfinal routes every non-Zero final weight there.

#ifndef NLP_FST_LIB_ARC_MAP_H_
#define NLP_FST_LIB_ARC_MAP_H_

#include <cstdint>
#include <type_traits>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

enum FinalArcAction {
  kNoSuperfinal = 0,
  kAllowSuperfinal = 1,
  kRequireSuperfinal = 2,
};

namespace internal {

template <class M, class = void>
struct HasFinalAction : std::false_type {};
template <class M>
struct HasFinalAction<M, std::void_t<decltype(std::declval<M>().FinalAction())>>
    : std::true_type {};

}  // namespace internal

// The mapper's final action, kNoSuperfinal for a mapper that names none.
template <class Mapper>
FinalArcAction MapperFinalAction(const Mapper& mapper) {
  if constexpr (internal::HasFinalAction<Mapper>::value) {
    return mapper.FinalAction();
  } else {
    (void)mapper;
    return kNoSuperfinal;
  }
}

// In place; the mapper's arc type is the FST's.
template <class A, class Mapper>
void ArcMap(MutableFst<A>* fst, Mapper* mapper) {
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  if (!mapper->KeepInputSymbols()) fst->SetInputSymbols(nullptr);
  if (!mapper->KeepOutputSymbols()) fst->SetOutputSymbols(nullptr);
  if (fst->Start() == kNoStateId) return;
  const uint64_t props = fst->Properties(kFstProperties, false);
  const FinalArcAction action = MapperFinalAction(*mapper);
  StateId superfinal = kNoStateId;
  if (action == kRequireSuperfinal) {
    superfinal = fst->AddState();
    fst->SetFinal(superfinal, Weight::One());
  }
  for (StateId s = 0; s < fst->NumStates(); ++s) {
    for (MutableArcIterator<MutableFst<A>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      aiter.SetValue((*mapper)(aiter.Value()));
    }
    if (s == superfinal) continue;
    const A final_arc = (*mapper)(A(0, 0, fst->Final(s), kNoStateId));
    const bool labelled = final_arc.ilabel != 0 || final_arc.olabel != 0;
    if (action == kRequireSuperfinal) {
      if (labelled || final_arc.weight != Weight::Zero()) {
        fst->AddArc(s, A(final_arc.ilabel, final_arc.olabel, final_arc.weight,
                         superfinal));
      }
      fst->SetFinal(s, Weight::Zero());
    } else if (action == kAllowSuperfinal && labelled) {
      if (superfinal == kNoStateId) {
        superfinal = fst->AddState();
        fst->SetFinal(superfinal, Weight::One());
      }
      fst->AddArc(s, A(final_arc.ilabel, final_arc.olabel, final_arc.weight,
                       superfinal));
      fst->SetFinal(s, Weight::Zero());
    } else {
      fst->SetFinal(s, final_arc.weight);
    }
  }
  fst->SetProperties(mapper->Properties(props), kFstProperties);
}

// Into ofst, whose earlier content is deleted; ifst's arcs are A, ofst's the
// mapper's output arcs B. Input state s is output state s; a superfinal
// state, when the mapper's final action calls for one, comes after them.
template <class A, class B, class Mapper>
void ArcMap(const Fst<A>& ifst, MutableFst<B>* ofst, Mapper* mapper) {
  using StateId = typename A::StateId;
  using OWeight = typename B::Weight;
  ofst->DeleteStates();
  ofst->SetInputSymbols(mapper->KeepInputSymbols() ? ifst.InputSymbols()
                                                   : nullptr);
  ofst->SetOutputSymbols(mapper->KeepOutputSymbols() ? ifst.OutputSymbols()
                                                     : nullptr);
  const uint64_t props = ifst.Properties(kCopyProperties, false);
  if (ifst.Start() == kNoStateId) {
    ofst->SetProperties(kNullProperties | (props & kError), kFstProperties);
    return;
  }
  if (ifst.Properties(kExpanded, false)) {
    ofst->ReserveStates(CountStates(ifst));
  }
  for (StateIterator<Fst<A>> siter(ifst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    while (ofst->NumStates() <= s) ofst->AddState();
  }
  ofst->SetStart(ifst.Start());
  const FinalArcAction action = MapperFinalAction(*mapper);
  StateId superfinal = kNoStateId;
  auto add_superfinal = [&]() {
    if (superfinal == kNoStateId) {
      superfinal = ofst->AddState();
      ofst->SetFinal(superfinal, OWeight::One());
    }
  };
  for (StateIterator<Fst<A>> siter(ifst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    for (ArcIterator<Fst<A>> aiter(ifst, s); !aiter.Done(); aiter.Next()) {
      ofst->AddArc(s, (*mapper)(aiter.Value()));
    }
    const B final_arc = (*mapper)(A(0, 0, ifst.Final(s), kNoStateId));
    const bool labelled = final_arc.ilabel != 0 || final_arc.olabel != 0;
    if ((action == kAllowSuperfinal && labelled) ||
        (action == kRequireSuperfinal &&
         (labelled || final_arc.weight != OWeight::Zero()))) {
      add_superfinal();
      ofst->AddArc(s, B(final_arc.ilabel, final_arc.olabel, final_arc.weight,
                        superfinal));
    } else if (action == kRequireSuperfinal) {
      // A Zero final weight leaves the state non-final.
    } else {
      ofst->SetFinal(s, final_arc.weight);
    }
  }
  ofst->SetProperties(mapper->Properties(props), kFstProperties);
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
