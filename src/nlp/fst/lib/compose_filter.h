// The basic composition filters. A filter decides which pairs of arcs, one
// leaving the current state of each operand, become an arc of the lazy
// composition, and which filter state the destination carries. Its main
// work is epsilon handling: without one, a path moving through epsilons of
// both operands would appear once per interleaving of the epsilon moves.
//
// The matcher over operand 1 matches output labels, the one over operand 2
// input labels. An arc whose matched-side label is kNoLabel is the implicit
// loop of an operand that stays where it is, so a pair is one of:
//   A: arc1.olabel == kNoLabel, arc2.ilabel == 0   operand 2 moves alone;
//   B: arc1.olabel == 0, arc2.ilabel == kNoLabel   operand 1 moves alone;
//   C: arc1.olabel == 0, arc2.ilabel == 0          both move on epsilons;
//   D: arc1.olabel == arc2.ilabel > 0              both move on a label.
//
//   NullComposeFilter         epsilon is a label like any other (C and D).
//   SequenceComposeFilter     operand 1's output epsilons come before operand
//                             2's input epsilons; no joint epsilon move.
//   AltSequenceComposeFilter  the mirror image: operand 2's first.
//   MatchComposeFilter        joint epsilon moves from state 0; a run of
//                             one-sided moves stays on one side.
//
// A filter owns its two matchers. Its interface, as the lazy composition
// (compose_fst.h) uses it: Start, SetState (s1, s2, fs), FilterArc (arc1,
// arc2) returning the next filter state or FilterState::NoState(), and free
// to rewrite both arcs, FilterFinal (w1, w2), Properties (props),
// GetMatcher1, GetMatcher2.

#ifndef NLP_FST_LIB_COMPOSE_FILTER_H_
#define NLP_FST_LIB_COMPOSE_FILTER_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/filter_state.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/matcher.h"

namespace nlp_fst {

namespace internal {

// The two owned matchers of a filter and the operands they report.
template <class M1, class M2>
class ComposeFilterMatchers {
 public:
  using FST1 = typename M1::FST;
  using FST2 = typename M2::FST;

  // Missing matchers are made over the operands: operand 1 on output labels,
  // operand 2 on input labels.
  ComposeFilterMatchers(const FST1& fst1, const FST2& fst2, M1* matcher1,
                        M2* matcher2)
      : matcher1_(matcher1 ? matcher1 : new M1(fst1, kMatchOutput)),
        matcher2_(matcher2 ? matcher2 : new M2(fst2, kMatchInput)),
        fst1_(&matcher1_->GetFst()),
        fst2_(&matcher2_->GetFst()) {}
  // Safe copies of the other's matchers.
  ComposeFilterMatchers(const ComposeFilterMatchers& other, bool safe)
      : matcher1_(other.matcher1_->Copy(safe)),
        matcher2_(other.matcher2_->Copy(safe)),
        fst1_(&matcher1_->GetFst()),
        fst2_(&matcher2_->GetFst()) {}
  ~ComposeFilterMatchers() {
    delete matcher1_;
    delete matcher2_;
  }

  ComposeFilterMatchers& operator=(const ComposeFilterMatchers&) = delete;

  M1* GetMatcher1() { return matcher1_; }
  M2* GetMatcher2() { return matcher2_; }

 protected:
  M1* matcher1_;
  M2* matcher2_;
  const FST1* fst1_;
  const FST2* fst2_;
};

// The state of one operand that a filter keeps: whether all its arcs are
// epsilons on the matched side and it is not final, and whether none is.
struct EpsilonFlags {
  template <class F>
  void Set(const F& fst, typename F::Arc::StateId s, bool output_side) {
    const size_t narcs = fst.NumArcs(s);
    const size_t neps =
        output_side ? fst.NumOutputEpsilons(s) : fst.NumInputEpsilons(s);
    const float final_weight = fst.Final(s).Value();
    all_epsilons =
        narcs == neps && final_weight == F::Arc::Weight::Zero().Value();
    no_epsilons = neps == 0;
  }

  bool all_epsilons = false;
  bool no_epsilons = false;
};

}  // namespace internal

namespace internal {

// What the four basic filters share: the matchers, the types, the start
// state, and the record of the last (s1, s2, filter state) set.
template <class M1, class M2>
class BasicComposeFilter : public ComposeFilterMatchers<M1, M2> {
 public:
  using Matcher1 = M1;
  using Matcher2 = M2;
  using FST1 = typename M1::FST;
  using FST2 = typename M2::FST;
  using Arc = typename M1::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using FilterState = IntegerFilterState<signed char>;

  BasicComposeFilter(const FST1& fst1, const FST2& fst2, M1* matcher1,
                     M2* matcher2)
      : ComposeFilterMatchers<M1, M2>(fst1, fst2, matcher1, matcher2) {}
  // The recorded state restarts; the cached flags are not carried over.
  BasicComposeFilter(const BasicComposeFilter& filter, bool safe)
      : ComposeFilterMatchers<M1, M2>(filter, safe) {}

  FilterState Start() const { return FilterState(0); }
  void FilterFinal(Weight*, Weight*) const {}
  uint64_t Properties(uint64_t props) const { return props; }

 protected:
  // Records the state; false when it is the one recorded already, so that
  // the operands need not be asked again.
  bool NewState(StateId s1, StateId s2, const FilterState& fs) {
    if (s1_ == s1 && s2_ == s2 && fs_ == fs) return false;
    s1_ = s1;
    s2_ = s2;
    fs_ = fs;
    return true;
  }

  StateId s1_ = kNoStateId;
  StateId s2_ = kNoStateId;
  FilterState fs_;
};

}  // namespace internal

// The types every basic filter takes from its base.
#define NLP_FST_BASIC_FILTER_TYPES(NAME)                           \
  using Base = internal::BasicComposeFilter<M1, M2>;               \
  using typename Base::Arc;                                        \
  using typename Base::FST1;                                       \
  using typename Base::FST2;                                       \
  using typename Base::FilterState;                                \
  using typename Base::StateId;                                    \
  NAME(const FST1& fst1, const FST2& fst2, M1* matcher1 = nullptr, \
       M2* matcher2 = nullptr)                                     \
      : Base(fst1, fst2, matcher1, matcher2) {}                    \
  NAME(const NAME& filter, bool safe = false) : Base(filter, safe) {}

template <class M1, class M2 = M1>
class NullComposeFilter : public internal::BasicComposeFilter<M1, M2> {
 public:
  NLP_FST_BASIC_FILTER_TYPES(NullComposeFilter)

  void SetState(StateId, StateId, const FilterState&) {}
  FilterState FilterArc(Arc* arc1, Arc* arc2) const;
};

template <class M1, class M2 = M1>
class SequenceComposeFilter : public internal::BasicComposeFilter<M1, M2> {
 public:
  NLP_FST_BASIC_FILTER_TYPES(SequenceComposeFilter)

  void SetState(StateId s1, StateId s2, const FilterState& fs) {
    if (this->NewState(s1, s2, fs)) flags1_.Set(*this->fst1_, s1, true);
  }
  FilterState FilterArc(Arc* arc1, Arc* arc2) const;

 private:
  internal::EpsilonFlags flags1_;
};

template <class M1, class M2 = M1>
class AltSequenceComposeFilter : public internal::BasicComposeFilter<M1, M2> {
 public:
  NLP_FST_BASIC_FILTER_TYPES(AltSequenceComposeFilter)

  void SetState(StateId s1, StateId s2, const FilterState& fs) {
    if (this->NewState(s1, s2, fs)) flags2_.Set(*this->fst2_, s2, false);
  }
  FilterState FilterArc(Arc* arc1, Arc* arc2) const;

 private:
  internal::EpsilonFlags flags2_;
};

template <class M1, class M2 = M1>
class MatchComposeFilter : public internal::BasicComposeFilter<M1, M2> {
 public:
  NLP_FST_BASIC_FILTER_TYPES(MatchComposeFilter)

  void SetState(StateId s1, StateId s2, const FilterState& fs) {
    if (!this->NewState(s1, s2, fs)) return;
    flags1_.Set(*this->fst1_, s1, true);
    flags2_.Set(*this->fst2_, s2, false);
  }
  FilterState FilterArc(Arc* arc1, Arc* arc2) const;

 private:
  internal::EpsilonFlags flags1_;
  internal::EpsilonFlags flags2_;
};

#undef NLP_FST_BASIC_FILTER_TYPES

// Instantiated once, in compose.cc, over the plain matcher holders.
extern template class NullComposeFilter<Matcher<Fst<StdArc>>>;
extern template class SequenceComposeFilter<Matcher<Fst<StdArc>>>;
extern template class AltSequenceComposeFilter<Matcher<Fst<StdArc>>>;
extern template class MatchComposeFilter<Matcher<Fst<StdArc>>>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPOSE_FILTER_H_
