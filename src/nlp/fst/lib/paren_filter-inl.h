// Template bodies of the parenthesis filters (paren_filter.h).

#ifndef NLP_FST_LIB_PAREN_FILTER_INL_H_
#define NLP_FST_LIB_PAREN_FILTER_INL_H_

#include "nlp/fst/lib/paren_filter.h"

namespace nlp_fst {
namespace internal {

// Every pair's open label goes into both matchers. Close labels go in only without tracking; with
// tracking, SetState registers the one close label that the current stack accepts.
template <class F, class S>
ParenFilterBase<F, S>::ParenFilterBase(const FST1& fst1, const FST2& fst2,
                                       Matcher1* matcher1, Matcher2* matcher2,
                                       const ParenPairs& parens,
                                       bool track_stack, bool keep_paren_labels,
                                       const S& stack)
    : filter_(fst1, fst2, matcher1, matcher2),
      parens_(parens),
      track_stack_(track_stack),
      keep_paren_labels_(keep_paren_labels),
      stack_(stack) {
  for (const auto& pair : parens_) {
    GetMatcher1()->AddOpenParen(pair.first);
    GetMatcher2()->AddOpenParen(pair.first);
    if (!track_stack_) {
      GetMatcher1()->AddCloseParen(pair.second);
      GetMatcher2()->AddCloseParen(pair.second);
    }
  }
}

template <class F, class S>
void ParenFilterBase<F, S>::SetState(StateId s1, StateId s2,
                                     const FilterState& fs) {
  // fs_ is kept for FilterArc, StackMove and FilterFinal, which read the current stack id from it.
  fs_ = fs;
  filter_.SetState(s1, s2, fs.GetState1());
  if (!track_stack_) return;
  // The matchers know only the close parenthesis that the stack accepts.
  const ptrdiff_t paren_id = stack_.Top(fs.GetState2().GetState());
  if (paren_id == paren_id_) return;
  // Example: moving from a state with pair 0 open to the empty stack removes pair 0's close label
  // from both matchers and adds none, since Top gives -1.
  if (paren_id_ != -1) {
    GetMatcher1()->RemoveCloseParen(parens_[paren_id_].second);
    GetMatcher2()->RemoveCloseParen(parens_[paren_id_].second);
  }
  paren_id_ = paren_id;
  if (paren_id_ != -1) {
    GetMatcher1()->AddCloseParen(parens_[paren_id_].second);
    GetMatcher2()->AddCloseParen(parens_[paren_id_].second);
  }
}

template <class F, class S>
typename ParenFilterBase<F, S>::FilterState ParenFilterBase<F, S>::FilterArc(
    Arc* arc1, Arc* arc2) const {
  // The inner filter decides first, and a block there blocks the composed arc.
  const FilterState1 fs1 = filter_.FilterArc(arc1, arc2);
  if (fs1 == FilterState1::NoState()) return FilterState::NoState();
  // An output of kNoLabel on arc1 marks matcher1's loop, so operand 2 moves here. An epsilon move
  // on arc2 is left to the inner filter, with the stack unchanged.
  if (arc1->olabel == kNoLabel && arc2->ilabel != 0) {
    // Operand 2 moves on a parenthesis while operand 1 stays.
    if (keep_paren_labels_) {
      arc1->ilabel = arc2->ilabel;
    } else {
      arc2->olabel = arc1->ilabel;
    }
    return StackMove(fs1, arc2->ilabel);
  }
  // This is the mirror case: an input of kNoLabel on arc2 marks matcher2's loop.
  if (arc2->ilabel == kNoLabel && arc1->olabel != 0) {
    // Operand 1 moves on a parenthesis while operand 2 stays.
    if (keep_paren_labels_) {
      arc2->olabel = arc1->olabel;
    } else {
      arc1->ilabel = arc2->olabel;
    }
    return StackMove(fs1, arc1->olabel);
  }
  // A move on matching labels keeps the stack id.
  return FilterState(fs1, fs_.GetState2());
}

template <class F, class S>
typename ParenFilterBase<F, S>::FilterState ParenFilterBase<F, S>::StackMove(
    const FilterState1& fs1, Label label) const {
  // Without tracking the stack id stays 0, so FilterFinal never zeroes a final weight.
  if (!track_stack_) return FilterState(fs1, fs_.GetState2());
  const int stack_id = stack_.Find(fs_.GetState2().GetState(), label);
  // A negative id means the stack refuses this close, for example 2 on the empty stack for pair
  // {1,2}.
  if (stack_id < 0) return FilterState::NoState();
  return FilterState(fs1, FilterState2(stack_id));
}

}  // namespace internal
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PAREN_FILTER_INL_H_
