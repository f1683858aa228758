// Template bodies of vector_fst.h. Included only by the files that
// instantiate vector FSTs (vector_fst.cc and the instances of other arc
// types); everyone else uses those instances.

#ifndef NLP_FST_LIB_VECTOR_FST_INL_H_
#define NLP_FST_LIB_VECTOR_FST_INL_H_

#include <cstddef>
#include <vector>

#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/properties-inl.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {

template <class S>
VectorFstBaseImpl<S>::~VectorFstBaseImpl() {
  // The impl owns its states, which are raw pointers deleted here.
  for (State* state : states_) delete state;
}

template <class S>
void VectorFstBaseImpl<S>::DeleteStates(const std::vector<StateId>& dstates) {
  // New id of every state, or -1 for a deleted one.
  std::vector<StateId> newid(states_.size(), 0);
  // Kept states stay 0 for now; each id in dstates must be below the state count, and repeats do
  // no harm.
  for (StateId d : dstates) newid[d] = kNoStateId;
  StateId nstates = 0;
  for (StateId s = 0; s < static_cast<StateId>(states_.size()); ++s) {
    if (newid[s] == kNoStateId) {
      delete states_[s];
    } else {
      // Survivors move down in order. For example, with four states and state 1 deleted, 0, 2 and
      // 3 become 0, 1 and 2.
      newid[s] = nstates;
      if (s != nstates) states_[nstates] = states_[s];
      ++nstates;
    }
  }
  states_.resize(nstates);
  for (State* state : states_) {
    std::vector<Arc>& arcs = *state->MutableArcs();
    size_t kept = 0;
    for (size_t i = 0; i < arcs.size(); ++i) {
      const StateId t = newid[arcs[i].nextstate];
      if (t == kNoStateId) {
        // The arc leads to a deleted state. CountArc with -1 undoes its counting before it is
        // dropped.
        state->CountArc(arcs[i], -1);
      } else {
        // Surviving arcs are retargeted to their state's new id and packed to the front.
        arcs[i].nextstate = t;
        if (i != kept) arcs[kept] = arcs[i];
        ++kept;
      }
    }
    arcs.resize(kept);
  }
  // If the start state was deleted, newid gives kNoStateId and the FST has no start.
  if (start_ != kNoStateId) start_ = newid[start_];
}

template <class S>
void VectorFstBaseImpl<S>::DeleteStates() {
  for (State* state : states_) delete state;
  states_.clear();
  start_ = kNoStateId;
}

template <class S>
VectorFstImpl<S>::VectorFstImpl() {
  this->SetType("vector");
  // Same properties as after DeleteStates() empties the FST.
  this->SetProperties(kNullProperties | kStaticProperties);
}

template <class S>
VectorFstImpl<S>::VectorFstImpl(const Fst<Arc>& fst) {
  this->SetType("vector");
  this->SetInputSymbols(fst.InputSymbols());
  this->SetOutputSymbols(fst.OutputSymbols());
  // Base calls skip the per-call property updates; the properties are set once, from the source,
  // at the end.
  Base::SetStart(fst.Start());
  if (fst.Properties(kExpanded, false)) {
    // State storage is reserved only for sources that have the kExpanded property.
    Base::ReserveStates(CountStates(fst));
  }
  for (StateIterator<Fst<Arc>> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    // AddState appends, so using s as the new state's id relies on the iterator giving ids 0, 1, 2
    // and so on in order.
    Base::AddState();
    Base::SetFinal(s, fst.Final(s));
    Base::ReserveArcs(s, fst.NumArcs(s));
    for (ArcIterator<Fst<Arc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      Base::AddArc(s, aiter.Value());
    }
  }
  this->SetProperties(fst.Properties(kCopyProperties, false) |
                      kStaticProperties);
}

template <class S>
void VectorFstImpl<S>::SetStart(StateId s) {
  // The old start is read before the change so that SetStartProperties can compare the two.
  const StateId old_start = Base::Start();
  Base::SetStart(s);
  this->SetProperties(SetStartProperties(this->Properties(), old_start, s));
}

template <class S>
void VectorFstImpl<S>::SetFinal(StateId s, Weight weight) {
  // The old weight must be read before it is overwritten, for the same reason.
  const Weight old_weight = Base::Final(s);
  Base::SetFinal(s, weight);
  this->SetProperties(
      SetFinalProperties(this->Properties(), old_weight, weight));
}

template <class S>
typename VectorFstImpl<S>::StateId VectorFstImpl<S>::AddState() {
  const StateId s = Base::AddState();
  this->SetProperties(this->Properties() & kAddStateProperties);
  return s;
}

template <class S>
void VectorFstImpl<S>::AddArc(StateId s, const Arc& arc) {
  const State* state = Base::GetState(s);
  const size_t narcs = state->NumArcs();
  // Properties are updated before the arc is appended, so prev_arc is the arc before the new one
  // rather than the new arc itself.
  const Arc* prev_arc = narcs == 0 ? nullptr : &state->GetArc(narcs - 1);
  this->SetProperties(AddArcProperties(this->Properties(), s, arc, prev_arc));
  Base::AddArc(s, arc);
}

template <class S>
void VectorFstImpl<S>::DeleteStates(const std::vector<StateId>& dstates) {
  Base::DeleteStates(dstates);
  this->SetProperties(this->Properties() & kDeleteStatesProperties);
}

template <class S>
void VectorFstImpl<S>::DeleteStates() {
  Base::DeleteStates();
  this->SetProperties(kNullProperties | kStaticProperties);
}

template <class S>
void VectorFstImpl<S>::DeleteArcs(StateId s, size_t n) {
  Base::DeleteArcs(s, n);
  this->SetProperties(this->Properties() & kDeleteArcsProperties);
}

template <class S>
void VectorFstImpl<S>::DeleteArcs(StateId s) {
  Base::DeleteArcs(s);
  this->SetProperties(this->Properties() & kDeleteArcsProperties);
}

template <class A, class S>
VectorFst<A, S>& VectorFst<A, S>::operator=(const Fst<A>& fst) {
  // Assigning an FST to itself keeps the impl; otherwise a fresh impl copied from fst replaces it.
  if (static_cast<const Fst<A>*>(this) != &fst) this->SetImpl(new Impl(fst));
  return *this;
}

template <class A, class S>
void VectorFst<A, S>::ReserveStates(StateId n) {
  this->MutateCheck();
  this->GetMutableImpl()->ReserveStates(n);
}

template <class A, class S>
void VectorFst<A, S>::ReserveArcs(StateId s, size_t n) {
  this->MutateCheck();
  this->GetMutableImpl()->ReserveArcs(s, n);
}

template <class A, class S>
void VectorFst<A, S>::InitMutableArcIterator(StateId s,
                                             MutableArcIteratorData<A>* data) {
  // The iterator is created with new and handed out through data->base.
  data->base = new MutableArcIterator<VectorFst<A, S>>(this, s);
}

template <class A, class S>
MutableArcIterator<VectorFst<A, S>>::MutableArcIterator(VectorFst<A, S>* fst,
                                                        StateId s) {
  fst->MutateCheck();
  state_ = fst->GetMutableImpl()->GetState(s);
  // A pointer to the impl's properties word, so that SetValue updates the FST's properties in
  // place.
  properties_ = fst->GetMutableImpl()->MutablePropertiesWord();
}

template <class A, class S>
void MutableArcIterator<VectorFst<A, S>>::SetValue(const A& arc) {
  A& old_arc = (*state_->MutableArcs())[position_];
  *properties_ = SetArcProperties(*properties_, old_arc, arc);
  state_->CountArc(old_arc, -1);
  old_arc = arc;
  state_->CountArc(arc, 1);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_VECTOR_FST_INL_H_
