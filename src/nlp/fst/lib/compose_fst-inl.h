// Template bodies of the lazy composition (compose_fst.h).

#ifndef NLP_FST_LIB_COMPOSE_FST_INL_H_
#define NLP_FST_LIB_COMPOSE_FST_INL_H_

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/derived_properties.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"

namespace nlp_fst {

namespace internal {

// Gives the match type's name for the log lines; a value outside the four named ones logs as
// "unknown".
inline const char* MatchTypeName(MatchType type) {
  switch (type) {
    case kMatchInput:
      return "input";
    case kMatchOutput:
      return "output";
    case kMatchBoth:
      return "both";
    case kMatchNone:
      return "none";
    default:
      return "unknown";
  }
}

// The trinary bits (16 to 45) that composition takes over from the
// composed properties.
constexpr uint64_t kComposeTrinaryProperties = 0x00003FFFFFFF0000ULL;

}  // namespace internal

template <class A, class C>
typename A::StateId ComposeFstImplBase<A, C>::Start() {
  // HasStart is true at once while the composition is in error, which then
  // has no start state. A missing start is not recorded: it is asked again.
  if (!this->HasStart()) {
    const StateId start = ComputeStart();
    if (start != kNoStateId) this->SetStart(start);
  }
  return CacheBase::Start();
}

// Each final weight is computed on first request and then served from the cache.
template <class A, class C>
typename A::Weight ComposeFstImplBase<A, C>::Final(StateId s) {
  if (!this->HasFinal(s)) this->SetFinal(s, ComputeFinal(s));
  return CacheBase::Final(s);
}

// Expand fills in every arc of s at once, so the arc counts, epsilon counts and arc iterator all
// expand s first when its arcs are not cached yet.
template <class A, class C>
size_t ComposeFstImplBase<A, C>::NumArcs(StateId s) {
  if (!this->HasArcs(s)) Expand(s);
  return CacheBase::NumArcs(s);
}

template <class A, class C>
size_t ComposeFstImplBase<A, C>::NumInputEpsilons(StateId s) {
  if (!this->HasArcs(s)) Expand(s);
  return CacheBase::NumInputEpsilons(s);
}

template <class A, class C>
size_t ComposeFstImplBase<A, C>::NumOutputEpsilons(StateId s) {
  if (!this->HasArcs(s)) Expand(s);
  return CacheBase::NumOutputEpsilons(s);
}

template <class A, class C>
void ComposeFstImplBase<A, C>::InitArcIterator(StateId s,
                                               ArcIteratorData<A>* data) {
  if (!this->HasArcs(s)) Expand(s);
  CacheBase::InitArcIterator(s, data);
}

// Whether it comes from the options or is made here, the filter and the state table are deleted by
// the destructor. Matchers and operands are read back from the filter, so fst1_ and fst2_ are the
// FSTs the matchers hold.
template <class C, class F, class T>
ComposeFstImpl<C, F, T>::ComposeFstImpl(
    const FST1& fst1, const FST2& fst2,
    const ComposeFstImplOptions<C, F, T>& opts)
    : Base(opts),
      filter_(opts.filter != nullptr
                  ? opts.filter
                  : new F(fst1, fst2, opts.matcher1, opts.matcher2)),
      matcher1_(filter_->GetMatcher1()),
      matcher2_(filter_->GetMatcher2()),
      fst1_(matcher1_->GetFst()),
      fst2_(matcher2_->GetFst()),
      state_table_(opts.state_table != nullptr ? opts.state_table : new T()),
      match_type_(kMatchNone) {
  VLOG(2) << "ComposeFst(" << static_cast<const void*>(this) << "): Begin";
  this->SetType("compose");
  // A symbol table mismatch marks the result in error, but construction still goes on.
  if (!CompatSymbols(fst2.InputSymbols(), fst1.OutputSymbols())) {
    FSTERROR() << "ComposeFst: output symbol table of 1st argument "
               << "does not match input symbol table of 2nd argument";
    this->SetProperties(kError, kError);
  }
  // Composed arcs take their input labels from operand 1 and their output labels from operand 2
  // (see AddArc), so the symbol tables come from the same sides.
  this->SetInputSymbols(fst1.InputSymbols());
  this->SetOutputSymbols(fst2.OutputSymbols());
  SetMatchType();
  const uint64_t props1 =
      matcher1_->Properties(fst1_.Properties(kFstProperties, false));
  const uint64_t props2 =
      matcher2_->Properties(fst2_.Properties(kFstProperties, false));
  // The operands' properties, as their matchers adjust them, are combined and passed through the
  // filter. Only the trinary bits and kError are taken from the result.
  const uint64_t props = filter_->Properties(ComposeProperties(props1, props2));
  this->SetProperties(props, internal::kComposeTrinaryProperties | kError);
  VLOG(2) << "ComposeFst(" << static_cast<const void*>(this)
          << "): Initialized";
}

// The filter is copied with safe set, and it copies its matchers. The state table copy keeps the
// ids of tuples already found. The match type is reused, not recomputed.
template <class C, class F, class T>
ComposeFstImpl<C, F, T>::ComposeFstImpl(const ComposeFstImpl& impl)
    : Base(impl),
      filter_(new F(*impl.filter_, true)),
      matcher1_(filter_->GetMatcher1()),
      matcher2_(filter_->GetMatcher2()),
      fst1_(matcher1_->GetFst()),
      fst2_(matcher2_->GetFst()),
      state_table_(new T(*impl.state_table_)),
      match_type_(impl.match_type_) {}

template <class C, class F, class T>
ComposeFstImpl<C, F, T>::~ComposeFstImpl() {
  // The logged count is the number of tuples the state table holds, which includes states that
  // were found but never expanded.
  VLOG(2) << "ComposeFst(" << static_cast<const void*>(this)
          << "): End: # of visited states: " << state_table_->Size();
  delete filter_;
  delete state_table_;
}

// Chooses which matcher Expand searches. The order is: a matcher that requires matching (both
// requiring is an error); then preference together with the quick Type(false) test; then
// Type(false) alone; then preference with the full Type(true) test; then Type(true) alone. For
// example, with no flags, where type1 is output and type2 is unknown, the result is kMatchOutput
// at the branch that tests type1 alone.
template <class C, class F, class T>
void ComposeFstImpl<C, F, T>::SetMatchType() {
  const uint32_t flags1 = matcher1_->Flags();
  const uint32_t flags2 = matcher2_->Flags();
  const MatchType type1 = matcher1_->Type(false);
  const MatchType type2 = matcher2_->Type(false);
  const bool prefers1 = flags1 & kMatcherPrefersMatch;
  const bool prefers2 = flags2 & kMatcherPrefersMatch;
  if ((flags1 & kMatcherRequiresMatch) && (flags2 & kMatcherRequiresMatch)) {
    FSTERROR() << "ComposeFst: only one argument can require matching.";
    match_type_ = kMatchNone;
  } else if (flags1 & kMatcherRequiresMatch) {
    if (matcher1_->Type(true) == kMatchOutput) {
      match_type_ = kMatchOutput;
    } else {
      FSTERROR() << "ComposeFst: 1st argument requires matching but cannot.";
      match_type_ = kMatchNone;
    }
  } else if (flags2 & kMatcherRequiresMatch) {
    if (matcher2_->Type(true) == kMatchInput) {
      match_type_ = kMatchInput;
    } else {
      FSTERROR() << "ComposeFst: 2nd argument requires matching but cannot.";
      match_type_ = kMatchNone;
    }
  } else if (prefers1 && prefers2 && type1 == kMatchOutput &&
             type2 == kMatchInput) {
    match_type_ = kMatchBoth;
  } else if (prefers1 && type1 == kMatchOutput) {
    match_type_ = kMatchOutput;
  } else if (prefers2 && type2 == kMatchInput) {
    match_type_ = kMatchInput;
  } else if (type1 == kMatchOutput && type2 == kMatchInput) {
    match_type_ = kMatchBoth;
  } else if (type1 == kMatchOutput) {
    match_type_ = kMatchOutput;
  } else if (type2 == kMatchInput) {
    match_type_ = kMatchInput;
  } else if (prefers1 && matcher1_->Type(true) == kMatchOutput) {
    match_type_ = kMatchOutput;
  } else if (prefers2 && matcher2_->Type(true) == kMatchInput) {
    match_type_ = kMatchInput;
  } else if (matcher1_->Type(true) == kMatchOutput) {
    match_type_ = kMatchOutput;
  } else if (matcher2_->Type(true) == kMatchInput) {
    match_type_ = kMatchInput;
  } else {
    FSTERROR() << "ComposeFst: 1st argument cannot match on output labels "
               << "and 2nd argument cannot match on input labels (sort?).";
    match_type_ = kMatchNone;
  }
  // Every branch that finds no usable side ends with kMatchNone, so such a composition is always
  // marked in error.
  if (match_type_ == kMatchNone) this->SetProperties(kError, kError);
  VLOG(2) << "ComposeFst(" << static_cast<const void*>(this)
          << "): Match type: " << internal::MatchTypeName(match_type_);
}

// When kError is asked for, the error bit is checked again on every call, because the operands,
// the matchers or the filter may fall into error after construction. The other bits come from the
// stored properties.
template <class C, class F, class T>
uint64_t ComposeFstImpl<C, F, T>::Properties(uint64_t mask) const {
  if ((mask & kError) &&
      (fst1_.Properties(kError, false) || fst2_.Properties(kError, false) ||
       (matcher1_->Properties(0) & kError) ||
       (matcher2_->Properties(0) & kError) ||
       (filter_->Properties(0) & kError))) {
    // Properties is const, but it records the error in the stored bits, which needs the cast.
    const_cast<ComposeFstImpl*>(this)->SetProperties(kError, kError);
  }
  return FstImpl<Arc>::Properties(mask);
}

template <class C, class F, class T>
typename ComposeFstImpl<C, F, T>::StateId
ComposeFstImpl<C, F, T>::ComputeStart() {
  // A start state exists only when both operands have one. It is the tuple of the two starts with
  // the filter's start state.
  const StateId s1 = fst1_.Start();
  if (s1 == kNoStateId) return kNoStateId;
  const StateId s2 = fst2_.Start();
  if (s2 == kNoStateId) return kNoStateId;
  return state_table_->FindState(StateTuple(s1, s2, filter_->Start()));
}

template <class C, class F, class T>
typename ComposeFstImpl<C, F, T>::Weight ComposeFstImpl<C, F, T>::ComputeFinal(
    StateId s) {
  const StateTuple& tuple = state_table_->Tuple(s);
  const StateId s1 = tuple.state_id1;
  Weight final1 = fst1_.Final(s1);
  // When either operand is not final at its state, zero is returned at once, before the filter is
  // asked. For tropical weights with a basic filter, 1.5 and 2 give 3.5.
  if (final1 == Weight::Zero()) return final1;
  const StateId s2 = tuple.state_id2;
  Weight final2 = fst2_.Final(s2);
  if (final2 == Weight::Zero()) return final2;
  // The tuple is copied: the filter may grow the state table's entries.
  const FilterState fs = tuple.filter_state;
  filter_->SetState(s1, s2, fs);
  filter_->FilterFinal(&final1, &final2);
  return Times(final1, final2);
}

template <class C, class F, class T>
void ComposeFstImpl<C, F, T>::Expand(StateId s) {
  // The tuple is copied, since expansion adds tuples to the state table. SetState comes first, so
  // that the filter's flags describe (s1, s2).
  const StateTuple tuple = state_table_->Tuple(s);
  const StateId s1 = tuple.state_id1;
  const StateId s2 = tuple.state_id2;
  filter_->SetState(s1, s2, tuple.filter_state);
  // kMatchOutput searches operand 1's matcher and walks operand 2's arcs; every other type
  // searches operand 2. Under kMatchBoth, the operand with more arcs is searched: with 10 arcs at
  // s1 and 2 at s2, operand 2's loop and its 2 arcs give 3 lookups in operand 1.
  if (match_type_ == kMatchOutput ||
      (match_type_ == kMatchBoth && fst1_.NumArcs(s1) > fst2_.NumArcs(s2))) {
    OrderedExpand(s, s1, matcher1_, fst2_, s2, false);
  } else {
    OrderedExpand(s, s2, matcher2_, fst1_, s1, true);
  }
}

template <class C, class F, class T>
template <class M, class FST>
void ComposeFstImpl<C, F, T>::OrderedExpand(StateId s, StateId searched_state,
                                            M* matcher, const FST& walked,
                                            StateId walked_state,
                                            bool match_input) {
  // match_input is true when operand 2 is searched on the output labels of operand 1's arcs.
  matcher->SetState(searched_state);
  // The walked operand's implicit loop: kNoLabel on the side looked up.
  const Arc loop(match_input ? 0 : kNoLabel, match_input ? kNoLabel : 0,
                 Weight::One(), walked_state);
  // Looking up the loop first pairs the walked operand staying still with the searched operand's
  // epsilon moves, cases A and B of compose_filter.h.
  MatchArc(s, matcher, loop, match_input);
  for (ArcIterator<FST> aiter(walked, walked_state); !aiter.Done();
       aiter.Next()) {
    MatchArc(s, matcher, aiter.Value(), match_input);
  }
  // s counts as expanded only after all its arcs are pushed.
  this->SetArcs(s);
}

template <class C, class F, class T>
template <class M>
void ComposeFstImpl<C, F, T>::MatchArc(StateId s, M* matcher, const Arc& arc,
                                       bool match_input) {
  // The searched label is the walked arc's label on the side that faces the other operand.
  if (!matcher->Find(match_input ? arc.olabel : arc.ilabel)) return;
  for (; !matcher->Done(); matcher->Next()) {
    // Both arcs are copied for each pair, because FilterArc may rewrite them. The next found arc
    // must meet the walked arc unchanged.
    Arc found = matcher->Value();
    Arc walked = arc;
    // The filter always receives operand 1's arc first, whichever operand is walked.
    if (match_input) {
      const FilterState fs = filter_->FilterArc(&walked, &found);
      if (fs != FilterState::NoState()) AddArc(s, walked, found, fs);
    } else {
      const FilterState fs = filter_->FilterArc(&found, &walked);
      if (fs != FilterState::NoState()) AddArc(s, found, walked, fs);
    }
  }
}

template <class C, class F, class T>
void ComposeFstImpl<C, F, T>::AddArc(StateId s, const Arc& arc1,
                                     const Arc& arc2, const FilterState& fs) {
  // The destination is the tuple of both next states and the new filter state. A composed arc has
  // operand 1's input label, operand 2's output label and the Times of both weights.
  const StateId next =
      state_table_->FindState(StateTuple(arc1.nextstate, arc2.nextstate, fs));
  this->PushArc(
      s, Arc(arc1.ilabel, arc2.olabel, Times(arc1.weight, arc2.weight), next));
}

template <class C, class F, class T>
MatcherBase<typename F::Arc>* ComposeFstImpl<C, F, T>::InitMatcher(
    const ComposeFst<Arc, C>& fst, MatchType match_type) const {
  // A matcher over the composition is offered only when the filter supports it and both operand
  // matchers pass the quick test on the requested side. Otherwise the result is nullptr.
  if constexpr (ComposeFilterOffersMatcher<F>::value) {
    if (matcher1_->Type(false) == match_type &&
        matcher2_->Type(false) == match_type) {
      VLOG(1) << "Creating ComposeFstMatcher";
      return new ComposeFstMatcher<C, F, T>(
          fst, const_cast<ComposeFstImpl*>(this), match_type);
    }
  }
  (void)fst;
  (void)match_type;
  return nullptr;
}

// Builds the default implementation, a sequence filter over plain matchers with the generic state
// table. Only the cache's gc settings come from opts.
template <class A, class C>
typename ComposeFst<A, C>::Impl* ComposeFst<A, C>::MakeSequenceImpl(
    const Fst<A>& fst1, const Fst<A>& fst2, const CacheOptions& opts) {
  using Filter = SequenceComposeFilter<Matcher<Fst<A>>>;
  using Table = GenericComposeStateTable<A, CharFilterState>;
  const ComposeFstOptions<A, Matcher<Fst<A>>, Filter, Table, C> copts(
      CacheImplOptions<C>(opts.gc, opts.gc_limit));
  return new ComposeFstImpl<C, Filter, Table>(fst1, fst2, copts);
}

// The matcher works through impl's filter and state table but does not delete them. It owns unsafe
// copies of both operand matchers, which it deletes.
template <class C, class F, class T>
ComposeFstMatcher<C, F, T>::ComposeFstMatcher(const ComposeFst<Arc, C>& fst,
                                              Impl* impl, MatchType match_type)
    : fst_(fst),
      impl_(impl),
      match_type_(match_type),
      matcher1_(impl->matcher1_->Copy(false)),
      matcher2_(impl->matcher2_->Copy(false)),
      loop_(kNoLabel, 0, Weight::One(), kNoStateId) {
  // The loop's kNoLabel sits on the side opposite the matched one; for output matching it moves to
  // the output label.
  if (match_type_ == kMatchOutput) std::swap(loop_.ilabel, loop_.olabel);
}

template <class C, class F, class T>
ComposeFstMatcher<C, F, T>::ComposeFstMatcher(const ComposeFstMatcher& matcher,
                                              bool safe)
    : MatcherBase<Arc>(),
      fst_(matcher.fst_),
      impl_(matcher.impl_),
      match_type_(matcher.match_type_),
      matcher1_(matcher.matcher1_->Copy(safe)),
      matcher2_(matcher.matcher2_->Copy(safe)),
      loop_(matcher.loop_),
      error_(matcher.error_) {
  // A copy's loop has no state until SetState. A copy asked for with safe set is refused and marks
  // the matcher in error.
  loop_.nextstate = kNoStateId;
  if (safe) {
    FSTERROR() << "ComposeFstMatcher: safe copy not supported";
    error_ = true;
  }
}

template <class C, class F, class T>
ComposeFstMatcher<C, F, T>::~ComposeFstMatcher() {
  delete matcher1_;
  delete matcher2_;
}

// The composition matches on a side only when both operand matchers do. Unknown paired with
// unknown or with agreement stays unknown; none or disagreement gives none.
template <class C, class F, class T>
MatchType ComposeFstMatcher<C, F, T>::Type(bool test) const {
  const MatchType type1 = matcher1_->Type(test);
  const MatchType type2 = matcher2_->Type(test);
  if (type1 == kMatchNone || type2 == kMatchNone) return kMatchNone;
  if ((type1 == kMatchUnknown && type2 == kMatchUnknown) ||
      (type1 == kMatchUnknown && type2 == match_type_) ||
      (type1 == match_type_ && type2 == kMatchUnknown)) {
    return kMatchUnknown;
  }
  if (type1 == match_type_ && type2 == match_type_) return match_type_;
  return kMatchNone;
}

template <class C, class F, class T>
void ComposeFstMatcher<C, F, T>::SetState_(StateId s) {
  // Setting the same state again keeps the current search. Otherwise both matchers move to the
  // tuple's operand states, and the loop points back at s.
  if (s_ == s) return;
  s_ = s;
  const auto& tuple = impl_->state_table_->Tuple(s);
  matcher1_->SetState(tuple.state_id1);
  matcher2_->SetState(tuple.state_id2);
  loop_.nextstate = s_;
}

template <class C, class F, class T>
bool ComposeFstMatcher<C, F, T>::Find_(Label label) {
  // Label 0 yields the implicit loop first, through Done_ and Value_.
  current_loop_ = label == 0;
  if (current_loop_) return true;
  if (match_type_ == kMatchInput) {
    if (!matcher1_->Find(label)) return false;
    // The result of this Find is not needed: when matcher2 has nothing, FindNext advances matcher1
    // to its next arc.
    matcher2_->Find(matcher1_->Value().olabel);
    return FindNext(matcher1_, matcher2_);
  }
  if (!matcher2_->Find(label)) return false;
  matcher1_->Find(matcher2_->Value().ilabel);
  return FindNext(matcher2_, matcher1_);
}

// matchera's arcs carry the requested label. For each of them, matcherb's arcs on the connecting
// label are tried in turn. The method returns at the first pair the filter accepts and leaves
// matcherb already past that pair, so the next call resumes after it. When matcherb runs out,
// matchera moves on to its next arc that matcherb can find.
template <class C, class F, class T>
template <class MA, class MB>
bool ComposeFstMatcher<C, F, T>::FindNext(MA* matchera, MB* matcherb) {
  // matchera searches the requested label; matcherb the labels that
  // matchera's arcs carry towards the other operand.
  while (!matchera->Done() || !matcherb->Done()) {
    if (matcherb->Done()) {
      matchera->Next();
      while (!matchera->Done() &&
             !matcherb->Find(match_type_ == kMatchInput
                                 ? matchera->Value().olabel
                                 : matchera->Value().ilabel)) {
        matchera->Next();
      }
    }
    while (!matcherb->Done()) {
      Arc arca = matchera->Value();
      Arc arcb = matcherb->Value();
      // Stepping matcherb before the filter runs means that a return leaves the search positioned
      // after this pair.
      matcherb->Next();
      Arc* arc1 = match_type_ == kMatchInput ? &arca : &arcb;
      Arc* arc2 = match_type_ == kMatchInput ? &arcb : &arca;
      const FilterState fs = impl_->filter_->FilterArc(arc1, arc2);
      if (fs != FilterState::NoState()) {
        const StateId next = impl_->state_table_->FindState(
            typename Impl::StateTuple(arc1->nextstate, arc2->nextstate, fs));
        arc_ = Arc(arc1->ilabel, arc2->olabel,
                   Times(arc1->weight, arc2->weight), next);
        return true;
      }
    }
  }
  // Both matchers are exhausted: no pair is left.
  return false;
}

template <class C, class F, class T>
bool ComposeFstMatcher<C, F, T>::Done_() const {
  // The loop is pending until Next_ clears it, so Done_ is never true while it is.
  if (current_loop_) return false;
  return matcher1_->Done() && matcher2_->Done();
}

template <class C, class F, class T>
const typename F::Arc& ComposeFstMatcher<C, F, T>::Value_() const {
  return current_loop_ ? loop_ : arc_;
}

template <class C, class F, class T>
void ComposeFstMatcher<C, F, T>::Next_() {
  // After the loop, the arcs come from the last search of the two matchers.
  if (current_loop_) {
    current_loop_ = false;
  } else if (match_type_ == kMatchInput) {
    FindNext(matcher1_, matcher2_);
  } else {
    FindNext(matcher2_, matcher1_);
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPOSE_FST_INL_H_
