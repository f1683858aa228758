// Template bodies of the basic composition filters (compose_filter.h).

#ifndef NLP_FST_LIB_COMPOSE_FILTER_INL_H_
#define NLP_FST_LIB_COMPOSE_FILTER_INL_H_

#include "nlp/fst/lib/compose_filter.h"

namespace nlp_fst {

// Rejects every pair that holds an implicit loop, so only joint epsilon moves and label matches
// (cases C and D) pass, and every accepted pair goes to filter state 0. Rejecting loops also keeps
// a state from pairing with itself.
template <class M1, class M2>
typename NullComposeFilter<M1, M2>::FilterState
NullComposeFilter<M1, M2>::FilterArc(Arc* arc1, Arc* arc2) const {
  if (arc1->olabel == kNoLabel || arc2->ilabel == kNoLabel) {
    return FilterState::NoState();
  }
  return FilterState(0);
}

template <class M1, class M2>
typename SequenceComposeFilter<M1, M2>::FilterState
SequenceComposeFilter<M1, M2>::FilterArc(Arc* arc1, Arc* arc2) const {
  // Operand 2 moving alone is refused where operand 1's state has only output epsilons and is not
  // final: the path could no longer go on or end there. State 1 then bars operand 1 from moving
  // alone. If operand 1 has no output epsilons, there is nothing to bar, so the pair stays in
  // state 0.
  if (arc1->olabel == kNoLabel) {  // Operand 2 alone.
    if (flags1_.all_epsilons) return FilterState::NoState();
    return FilterState(flags1_.no_epsilons ? 0 : 1);
  }
  if (arc2->ilabel == kNoLabel) {  // Operand 1 alone.
    // Operand 1 may move alone only before any one-sided move of operand 2.
    return this->fs_ == FilterState(0) ? FilterState(0)
                                       : FilterState::NoState();
  }
  if (arc1->olabel == 0) return FilterState::NoState();  // Both on epsilons.
  // A label match ends the epsilon run, so the next run may start with either operand.
  return FilterState(0);
}

template <class M1, class M2>
typename AltSequenceComposeFilter<M1, M2>::FilterState
AltSequenceComposeFilter<M1, M2>::FilterArc(Arc* arc1, Arc* arc2) const {
  if (arc2->ilabel == kNoLabel) {  // Operand 1 alone.
    if (flags2_.all_epsilons) return FilterState::NoState();
    return FilterState(flags2_.no_epsilons ? 0 : 1);
  }
  if (arc1->olabel == 0) return FilterState::NoState();  // Both on epsilons.
  if (arc1->olabel == kNoLabel) {                        // Operand 2 alone.
    // State 1 means operand 1 has moved alone since the last match, so operand 2 may no longer
    // move alone.
    return this->fs_ == FilterState(1) ? FilterState::NoState()
                                       : FilterState(0);
  }
  return FilterState(0);
}

template <class M1, class M2>
typename MatchComposeFilter<M1, M2>::FilterState
MatchComposeFilter<M1, M2>::FilterArc(Arc* arc1, Arc* arc2) const {
  if (arc2->ilabel == kNoLabel) {  // Operand 1 alone.
    // From state 0, a move of operand 1 alone enters state 1. It stays in state 0 when operand 2
    // has no input epsilons to bar. In state 1 it may go on, and in state 2 it is refused.
    if (this->fs_ == FilterState(0)) {
      if (flags2_.no_epsilons) return FilterState(0);
      if (flags2_.all_epsilons) return FilterState::NoState();
      return FilterState(1);
    }
    return this->fs_ == FilterState(1) ? FilterState(1)
                                       : FilterState::NoState();
  }
  if (arc1->olabel == 0) {  // Both on epsilons.
    // A joint epsilon move is allowed only before any one-sided move, which keeps it from
    // duplicating a path that moves operand 1 alone and then operand 2 alone.
    return this->fs_ == FilterState(0) ? FilterState(0)
                                       : FilterState::NoState();
  }
  if (arc1->olabel == kNoLabel) {  // Operand 2 alone.
    if (this->fs_ == FilterState(0)) {
      if (flags1_.no_epsilons) return FilterState(0);
      if (flags1_.all_epsilons) return FilterState::NoState();
      // State 2 marks a run of operand 2 alone, the mirror of state 1.
      return FilterState(2);
    }
    return this->fs_ == FilterState(2) ? FilterState(2)
                                       : FilterState::NoState();
  }
  return FilterState(0);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPOSE_FILTER_INL_H_
