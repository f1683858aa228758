// The look-ahead composition filters: a stack of three layers around a
// sequence filter, used when one operand of a composition can look ahead
// (the look-ahead grammar types). From the outside in:
//
//   PushLabelsComposeFilter   when the look-ahead matcher reports the one
//                             arc the other operand's destination can go on
//                             with (its prefix), takes it at once and keeps
//                             its label pending until the look-ahead operand
//                             produces it; the other operand waits on its
//                             implicit loop meanwhile (multi-epsilon
//                             matchers).
//   PushWeightsComposeFilter  multiplies the look-ahead weight onto the
//                             composed arc and divides out the one pushed on
//                             the way into the current state; the quantised
//                             pushed weight is part of the filter state.
//   LookAheadComposeFilter    drops a pair whose destinations cannot go on.
//   the sequence filter       orders the epsilon moves (compose_filter.h).
//
// Arc a is the look-ahead operand's arc, arc b the other operand's: for the
// look-ahead side kMatchOutput (operand 1's output labels) arc a is arc 1,
// otherwise arc 2. The stack is used with ComposeFstImpl; a composition over
// it offers no composition matcher.

#ifndef NLP_FST_LIB_LOOKAHEAD_FILTER_H_
#define NLP_FST_LIB_LOOKAHEAD_FILTER_H_

#include <cstdint>
#include <memory>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compose_filter.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/compose_state_table.h"
#include "nlp/fst/lib/filter_state.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/lookahead_matcher.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/multi_eps_matcher.h"

namespace nlp_fst {

// Own copies of both operands' matcher holders; hands out the look-ahead
// side's copy and the other operand.
template <class M1, class M2>
class LookAheadSelector {
 public:
  LookAheadSelector(const M1& matcher1, const M2& matcher2, MatchType side)
      : matcher1_(new M1(matcher1)), matcher2_(new M2(matcher2)), side_(side) {}

  LookAheadSelector& operator=(const LookAheadSelector&) = delete;

  M1* GetMatcher() const {
    return side_ == kMatchOutput ? matcher1_.get() : matcher2_.get();
  }
  const typename M1::FST& GetFst() const {
    return side_ == kMatchOutput ? matcher2_->GetFst() : matcher1_->GetFst();
  }

 private:
  std::unique_ptr<M1> matcher1_;
  std::unique_ptr<M2> matcher2_;
  MatchType side_;
};

// Blocks a pair when the look-ahead matcher, at arc a's destination, finds
// nothing at arc b's destination that can still be matched. F is the
// sequence filter over LookAheadMatcher holders.
template <class F>
class LookAheadComposeFilter {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;
  using Label = typename Arc::Label;
  using Weight = typename Arc::Weight;
  using Matcher1 = typename F::Matcher1;
  using Matcher2 = typename F::Matcher2;
  using FST1 = typename F::FST1;
  using FST2 = typename F::FST2;
  using FilterState = typename F::FilterState;
  using Selector = LookAheadSelector<Matcher1, Matcher2>;

  LookAheadComposeFilter(const FST1& fst1, const FST2& fst2, Matcher1* matcher1,
                         Matcher2* matcher2);
  LookAheadComposeFilter(const LookAheadComposeFilter& filter, bool safe);

  FilterState Start() const { return filter_.Start(); }
  void SetState(StateId s1, StateId s2, const FilterState& fs) {
    filter_.SetState(s1, s2, fs);
  }
  FilterState FilterArc(Arc* arc1, Arc* arc2);
  void FilterFinal(Weight* weight1, Weight* weight2) const {
    filter_.FilterFinal(weight1, weight2);
  }
  uint64_t Properties(uint64_t props) const;

  Matcher1* GetMatcher1() { return filter_.GetMatcher1(); }
  Matcher2* GetMatcher2() { return filter_.GetMatcher2(); }

  const Selector& GetSelector() const { return selector_; }
  MatchType LookAheadType() const { return lookahead_type_; }
  bool LookAheadOutput() const { return lookahead_type_ == kMatchOutput; }
  uint32_t LookAheadFlags() const { return flags_; }
  // Whether the last FilterArc ran a look-ahead.
  bool LookAheadArc() const { return lookahead_arc_; }

  FilterState LookAheadFilterArc(Arc* arca, Arc* arcb, const FilterState& fs);

 private:
  void InitLookAhead(bool copy);

  F filter_;
  MatchType lookahead_type_;
  Selector selector_;
  uint32_t flags_;
  bool lookahead_arc_ = false;
};

// Pushes the look-ahead weight onto the composed arc. F is the
// LookAheadComposeFilter.
template <class F>
class PushWeightsComposeFilter {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Matcher1 = typename F::Matcher1;
  using Matcher2 = typename F::Matcher2;
  using FST1 = typename F::FST1;
  using FST2 = typename F::FST2;
  using FilterState1 = typename F::FilterState;
  using FilterState2 = WeightFilterState<Weight>;
  using FilterState = PairFilterState<FilterState1, FilterState2>;

  PushWeightsComposeFilter(const FST1& fst1, const FST2& fst2,
                           Matcher1* matcher1, Matcher2* matcher2)
      : filter_(fst1, fst2, matcher1, matcher2) {}
  PushWeightsComposeFilter(const PushWeightsComposeFilter& filter, bool safe)
      : filter_(filter.filter_, safe) {}

  FilterState Start() const {
    return FilterState(filter_.Start(), FilterState2(Weight::One()));
  }
  void SetState(StateId s1, StateId s2, const FilterState& fs) {
    fs_ = fs;
    filter_.SetState(s1, s2, fs.GetState1());
  }
  FilterState FilterArc(Arc* arc1, Arc* arc2);
  void FilterFinal(Weight* weight1, Weight* weight2) const;
  uint64_t Properties(uint64_t props) const {
    return filter_.Properties(props);
  }

  Matcher1* GetMatcher1() { return filter_.GetMatcher1(); }
  Matcher2* GetMatcher2() { return filter_.GetMatcher2(); }

  const typename F::Selector& GetSelector() const {
    return filter_.GetSelector();
  }
  MatchType LookAheadType() const { return filter_.LookAheadType(); }
  bool LookAheadOutput() const { return filter_.LookAheadOutput(); }
  uint32_t LookAheadFlags() const { return filter_.LookAheadFlags(); }
  bool LookAheadArc() const { return filter_.LookAheadArc(); }

 private:
  F filter_;
  FilterState fs_;
};

// Pushes the one-arc prefix of the other operand and keeps its label
// pending. F is the PushWeightsComposeFilter; the matchers the composition
// uses are this layer's two multi-epsilon matchers.
template <class F>
class PushLabelsComposeFilter {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;
  using Label = typename Arc::Label;
  using Weight = typename Arc::Weight;
  using Holder1 = typename F::Matcher1;
  using Holder2 = typename F::Matcher2;
  using Matcher1 = MultiEpsMatcher<Holder1>;
  using Matcher2 = MultiEpsMatcher<Holder2>;
  using FST1 = typename Matcher1::FST;
  using FST2 = typename Matcher2::FST;
  using FilterState1 = typename F::FilterState;
  using FilterState2 = IntegerFilterState<Label>;
  using FilterState = PairFilterState<FilterState1, FilterState2>;

  // The holders, when given, are adopted by the sequence filter; missing
  // ones are made over the operands.
  PushLabelsComposeFilter(const FST1& fst1, const FST2& fst2, Holder1* holder1,
                          Holder2* holder2);
  // The form the lazy composition calls. The stack always wraps its own
  // holders; multi-epsilon matchers given are released.
  PushLabelsComposeFilter(const FST1& fst1, const FST2& fst2,
                          Matcher1* matcher1, Matcher2* matcher2);
  PushLabelsComposeFilter(const PushLabelsComposeFilter& filter, bool safe);

  PushLabelsComposeFilter& operator=(const PushLabelsComposeFilter&) = delete;

  FilterState Start() const {
    return FilterState(filter_.Start(), FilterState2(kNoLabel));
  }
  void SetState(StateId s1, StateId s2, const FilterState& fs);
  FilterState FilterArc(Arc* arc1, Arc* arc2);
  void FilterFinal(Weight* weight1, Weight* weight2) const;
  uint64_t Properties(uint64_t props) const {
    return filter_.Properties(props);
  }

  Matcher1* GetMatcher1() { return &matcher1_; }
  Matcher2* GetMatcher2() { return &matcher2_; }

  MatchType LookAheadType() const { return filter_.LookAheadType(); }
  uint32_t LookAheadFlags() const { return filter_.LookAheadFlags(); }

  FilterState PushLabelFilterArc(Arc* arca, Arc* arcb,
                                 const FilterState1& fs1) const;
  FilterState PushedLabelFilterArc(Arc* arca, Arc* arcb, Label label) const;

 private:
  bool LookAheadOutput() const { return filter_.LookAheadOutput(); }
  uint32_t MultiEpsFlags1() const {
    return LookAheadOutput() ? kMultiEpsTreatAsEpsilon : kMultiEpsSelfLoop;
  }
  uint32_t MultiEpsFlags2() const {
    return LookAheadOutput() ? kMultiEpsSelfLoop : kMultiEpsTreatAsEpsilon;
  }

  F filter_;
  FilterState fs_;
  const FST1* fst1_;
  const FST2* fst2_;
  Matcher1 matcher1_;
  Matcher2 matcher2_;
  size_t narcsa_ = 0;
};

// The lazy composition offers no matcher over the stack: users of the
// composed FST match it with a matcher of their own.
template <class F>
struct ComposeFilterOffersMatcher<PushLabelsComposeFilter<F>> {
  static constexpr bool value = false;
};

// The two stacks of the system, over the look-ahead holders of tropical
// arcs: the sequence stack looks ahead on operand 2's input side, the
// alternative stack on operand 1's output side.
using LookAheadHolder = LookAheadMatcher<StdArc>;
template <template <class, class> class S>
using LookAheadComposeStack = PushLabelsComposeFilter<PushWeightsComposeFilter<
    LookAheadComposeFilter<S<LookAheadHolder, LookAheadHolder>>>>;
using LookAheadSequenceStack = LookAheadComposeStack<SequenceComposeFilter>;
using LookAheadAltSequenceStack =
    LookAheadComposeStack<AltSequenceComposeFilter>;
using LookAheadComposeStateTable =
    GenericComposeStateTable<StdArc, LookAheadFilterState>;

// Instantiated once, in lookahead_filter.cc.
extern template class SequenceComposeFilter<LookAheadHolder>;
extern template class AltSequenceComposeFilter<LookAheadHolder>;
#define NLP_FST_LOOKAHEAD_STACK_INSTANCE(PREFIX, S)                          \
  PREFIX template class LookAheadComposeFilter<S<LookAheadHolder>>;          \
  PREFIX template class PushWeightsComposeFilter<                            \
      LookAheadComposeFilter<S<LookAheadHolder>>>;                           \
  PREFIX template class PushLabelsComposeFilter<                             \
      PushWeightsComposeFilter<LookAheadComposeFilter<S<LookAheadHolder>>>>; \
  PREFIX template class ComposeFstImpl<                                      \
      DefaultCacheStore<StdArc>,                                             \
      PushLabelsComposeFilter<PushWeightsComposeFilter<                      \
          LookAheadComposeFilter<S<LookAheadHolder>>>>,                      \
      LookAheadComposeStateTable>;
NLP_FST_LOOKAHEAD_STACK_INSTANCE(extern, SequenceComposeFilter)
NLP_FST_LOOKAHEAD_STACK_INSTANCE(extern, AltSequenceComposeFilter)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_FILTER_H_
