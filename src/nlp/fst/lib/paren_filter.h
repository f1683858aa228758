// The parenthesis composition filters: compose an FST with a pushdown
// transducer stored as an FST plus parenthesis label pairs. They wrap the
// sequence filter over two parenthesis matchers (paren_matcher.h) and carry
// a stack id (pdt_stack.h, mpdt_stack.h) beside the inner filter state.
//
// A parenthesis arc of one operand moves alone (the other stays on a loop);
// with track_stack the move must keep the stack valid (a close parenthesis
// closes the innermost open one) and a composed state is final only with
// an empty stack. With keep_paren_labels false the composed arc of a
// parenthesis move is an epsilon arc; with it true it carries the
// parenthesis on the staying side.
//
// With track_stack the matchers know, at any time, exactly one close
// parenthesis: the one the current stack accepts. Without it every close
// parenthesis is registered from the start and no balance is checked.
//
//   ParenFilter      one stack (PdtStack);
//   MPdtParenFilter  two stacks (MPdtStack), pairs assigned to levels 1, 2.
//
// Copies carry the stack over, so that the stack ids in the state tuples of
// a copied composition stay valid.

#ifndef NLP_FST_LIB_PAREN_FILTER_H_
#define NLP_FST_LIB_PAREN_FILTER_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compose_filter.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/compose_state_table.h"
#include "nlp/fst/lib/filter_state.h"
#include "nlp/fst/lib/mpdt_stack.h"
#include "nlp/fst/lib/paren_matcher.h"
#include "nlp/fst/lib/pdt_stack.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

namespace internal {

// What the two parenthesis filters share, over inner filter F (a sequence
// filter of two ParenMatchers) and stack type S (offering Find, Top and
// Parens).
template <class F, class S>
class ParenFilterBase {
 public:
  using Matcher1 = typename F::Matcher1;
  using Matcher2 = typename F::Matcher2;
  using FST1 = typename F::FST1;
  using FST2 = typename F::FST2;
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;
  using Label = typename Arc::Label;
  using Weight = typename Arc::Weight;
  using ParenPairs = std::vector<std::pair<Label, Label>>;
  using FilterState1 = typename F::FilterState;
  using FilterState2 = IntegerFilterState<int>;
  using FilterState = PairFilterState<FilterState1, FilterState2>;
  using StackType = S;

  ParenFilterBase(const ParenFilterBase& filter, bool safe)
      : filter_(filter.filter_, safe),
        parens_(filter.parens_),
        track_stack_(filter.track_stack_),
        keep_paren_labels_(filter.keep_paren_labels_),
        stack_(filter.stack_),
        paren_id_(filter.paren_id_) {}

  FilterState Start() const {
    return FilterState(filter_.Start(), FilterState2(0));
  }
  void SetState(StateId s1, StateId s2, const FilterState& fs);
  FilterState FilterArc(Arc* arc1, Arc* arc2) const;
  // A state with a non-empty stack is not final.
  void FilterFinal(Weight* w1, Weight* w2) const {
    (void)w2;
    if (fs_.GetState2().GetState() != 0) *w1 = Weight::Zero();
  }
  // Label sortedness and the other bits 16 to 31 become unknown.
  uint64_t Properties(uint64_t props) const {
    return (props & ~0x00000000FFFF0000ULL) | (stack_.Error() ? kError : 0);
  }

  Matcher1* GetMatcher1() { return filter_.GetMatcher1(); }
  Matcher2* GetMatcher2() { return filter_.GetMatcher2(); }
  const S& GetStack() const { return stack_; }

 protected:
  // Adds the open parentheses to both matchers, and the close ones too
  // without stack tracking.
  ParenFilterBase(const FST1& fst1, const FST2& fst2, Matcher1* matcher1,
                  Matcher2* matcher2, const ParenPairs& parens,
                  bool track_stack, bool keep_paren_labels, const S& stack);

 private:
  // The stack id after the parenthesis move on label, or the pair's block.
  FilterState StackMove(const FilterState1& fs1, Label label) const;

  // mutable: FilterArc is const, yet the stacks grow as states are reached.
  mutable F filter_;
  ParenPairs parens_;
  bool track_stack_;
  bool keep_paren_labels_;
  FilterState fs_;
  mutable S stack_;
  ptrdiff_t paren_id_ = -1;
};

}  // namespace internal

template <class F>
class ParenFilter
    : public internal::ParenFilterBase<F,
                                       PdtStack<int, typename F::Arc::Label>> {
 public:
  using Base =
      internal::ParenFilterBase<F, PdtStack<int, typename F::Arc::Label>>;
  using typename Base::FST1;
  using typename Base::FST2;
  using typename Base::Matcher1;
  using typename Base::Matcher2;
  using typename Base::ParenPairs;

  // Without pairs, the filter of a composition built without a filter
  // object: no pairs, no stack tracking, parenthesis labels kept.
  ParenFilter(const FST1& fst1, const FST2& fst2, Matcher1* matcher1 = nullptr,
              Matcher2* matcher2 = nullptr, const ParenPairs* parens = nullptr,
              bool track_stack = false, bool keep_paren_labels = true)
      : Base(fst1, fst2, matcher1, matcher2, parens ? *parens : ParenPairs(),
             track_stack, keep_paren_labels,
             typename Base::StackType(parens ? *parens : ParenPairs())) {}
  ParenFilter(const ParenFilter& filter, bool safe = false)
      : Base(filter, safe) {}
};

template <class F>
class MPdtParenFilter
    : public internal::ParenFilterBase<F,
                                       MPdtStack<int, typename F::Arc::Label>> {
 public:
  using Label = typename F::Arc::Label;
  using Base = internal::ParenFilterBase<F, MPdtStack<int, Label>>;
  using typename Base::FST1;
  using typename Base::FST2;
  using typename Base::Matcher1;
  using typename Base::Matcher2;
  using typename Base::ParenPairs;

  MPdtParenFilter(const FST1& fst1, const FST2& fst2,
                  Matcher1* matcher1 = nullptr, Matcher2* matcher2 = nullptr,
                  const ParenPairs* parens = nullptr,
                  const std::vector<Label>* assignments = nullptr,
                  bool track_stack = false, bool keep_paren_labels = true)
      : Base(fst1, fst2, matcher1, matcher2, parens ? *parens : ParenPairs(),
             track_stack, keep_paren_labels,
             MPdtStack<int, Label>(
                 parens ? *parens : ParenPairs(),
                 assignments ? *assignments : std::vector<Label>())) {}
  MPdtParenFilter(const MPdtParenFilter& filter, bool safe = false)
      : Base(filter, safe) {}
};

template <class F>
struct ComposeFilterOffersMatcher<ParenFilter<F>> {
  static constexpr bool value = false;
};
template <class F>
struct ComposeFilterOffersMatcher<MPdtParenFilter<F>> {
  static constexpr bool value = false;
};

// The filters and compositions the grammar manager builds.
using StdParenMatcher = ParenMatcher<Fst<StdArc>>;
using StdParenInnerFilter = SequenceComposeFilter<StdParenMatcher>;
using StdParenFilter = ParenFilter<StdParenInnerFilter>;
using StdMPdtParenFilter = MPdtParenFilter<StdParenInnerFilter>;
using StdParenComposeOptions =
    ComposeFstOptions<StdArc, StdParenMatcher, StdParenFilter,
                      GenericComposeStateTable<StdArc, ParenFilterState>>;
using StdMPdtParenComposeOptions =
    ComposeFstOptions<StdArc, StdParenMatcher, StdMPdtParenFilter,
                      GenericComposeStateTable<StdArc, ParenFilterState>>;

// Instantiated once, in paren_compose.cc.
extern template class SequenceComposeFilter<StdParenMatcher>;
extern template class internal::ParenFilterBase<StdParenInnerFilter,
                                                PdtStack<int, int>>;
extern template class internal::ParenFilterBase<StdParenInnerFilter,
                                                MPdtStack<int, int>>;
extern template class ComposeFstImpl<
    DefaultCacheStore<StdArc>, StdParenFilter,
    GenericComposeStateTable<StdArc, ParenFilterState>>;
extern template class ComposeFstImpl<
    DefaultCacheStore<StdArc>, StdMPdtParenFilter,
    GenericComposeStateTable<StdArc, ParenFilterState>>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PAREN_FILTER_H_
