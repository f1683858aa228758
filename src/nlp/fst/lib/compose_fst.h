// The lazy composition of two FSTs. A state of the result stands for a
// triple (state of operand 1, state of operand 2, filter state) held in the
// state table; it is created the first time the start or an arc reaches the
// triple, and its final weight and arcs are computed the first time
// somebody asks for them and kept in the state cache. Operand 1's output
// labels are matched against operand 2's input labels; a composed arc
// carries operand 1's input label, operand 2's output label and the product
// of the two weights.
//
// ComposeFstImpl<C, F, T> is the machinery over cache store C, filter F
// (compose_filter.h, paren_filter.h, ...) and state table T; ComposeFst is
// the handle, over the filter-independent base ComposeFstImplBase. A handle
// is built from the two operands with the sequence filter, or from
// ComposeFstOptions naming the filter and state table types (and, if
// wished, objects to adopt).
//
// Errors (incompatible symbol tables, no side that can be searched) are
// library errors: fatal while fst_error_fatal is set; otherwise the
// composition carries the error property and has no start state.

#ifndef NLP_FST_LIB_COMPOSE_FST_H_
#define NLP_FST_LIB_COMPOSE_FST_H_

#include <cstddef>
#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/compose_filter.h"
#include "nlp/fst/lib/compose_state_table.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/matcher.h"
#include "nlp/fst/lib/matcher_base.h"

namespace nlp_fst {

// Construction options of the implementation: the cache part, then objects
// to adopt (none: the composition makes them from the operands). The
// composition owns a given filter and state table; matchers given go to the
// filter it makes.
template <class C, class F, class T>
struct ComposeFstImplOptions : public CacheImplOptions<C> {
  using Matcher1 = typename F::Matcher1;
  using Matcher2 = typename F::Matcher2;
  using Filter = F;
  using StateTable = T;
  using Store = C;

  ComposeFstImplOptions() = default;
  explicit ComposeFstImplOptions(const CacheImplOptions<C>& opts)
      : CacheImplOptions<C>(opts) {}

  Matcher1* matcher1 = nullptr;
  Matcher2* matcher2 = nullptr;
  F* filter = nullptr;
  T* state_table = nullptr;
};

// The options naming a composition by its matcher, filter and state table.
template <class A, class M = Matcher<Fst<A>>,
          class F = SequenceComposeFilter<M>,
          class T = GenericComposeStateTable<A, typename F::FilterState>,
          class C = DefaultCacheStore<A>>
struct ComposeFstOptions : public ComposeFstImplOptions<C, F, T> {
  ComposeFstOptions() = default;
  explicit ComposeFstOptions(const CacheImplOptions<C>& opts)
      : ComposeFstImplOptions<C, F, T>(opts) {}
};

template <class A, class C>
class ComposeFst;

// Whether a composition over filter F offers a composition matcher; the
// parenthesis filters do not.
template <class F>
struct ComposeFilterOffersMatcher {
  static constexpr bool value = true;
};

// The filter-independent part: the state cache and the on-demand protocol.
template <class A, class C = DefaultCacheStore<A>>
class ComposeFstImplBase : public CacheBaseImpl<CacheState<A>, C> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using CacheBase = CacheBaseImpl<CacheState<A>, C>;

  explicit ComposeFstImplBase(const CacheImplOptions<C>& opts)
      : CacheBase(opts) {}
  // A copy keeping the cached states.
  ComposeFstImplBase(const ComposeFstImplBase& impl) : CacheBase(impl, true) {
    this->SetType(impl.Type());
    this->SetProperties(impl.Properties(), kCopyProperties);
    this->SetInputSymbols(impl.InputSymbols());
    this->SetOutputSymbols(impl.OutputSymbols());
  }

  virtual ComposeFstImplBase* Copy() const = 0;
  virtual void Expand(StateId s) = 0;
  virtual MatcherBase<A>* InitMatcher(const ComposeFst<A, C>& fst,
                                      MatchType match_type) const {
    (void)fst;
    (void)match_type;
    return nullptr;
  }

  StateId Start();
  Weight Final(StateId s);
  size_t NumArcs(StateId s);
  size_t NumInputEpsilons(StateId s);
  size_t NumOutputEpsilons(StateId s);
  void InitArcIterator(StateId s, ArcIteratorData<A>* data);

 protected:
  virtual StateId ComputeStart() = 0;
  virtual Weight ComputeFinal(StateId s) = 0;
};

template <class C, class F, class T>
class ComposeFstMatcher;

// The composition over filter F and state table T.
template <class C, class F, class T>
class ComposeFstImpl : public ComposeFstImplBase<typename F::Arc, C> {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;
  using Label = typename Arc::Label;
  using Weight = typename Arc::Weight;
  using Base = ComposeFstImplBase<Arc, C>;
  using FilterState = typename F::FilterState;
  using Matcher1 = typename F::Matcher1;
  using Matcher2 = typename F::Matcher2;
  using FST1 = typename Matcher1::FST;
  using FST2 = typename Matcher2::FST;
  using StateTuple = typename T::StateTuple;

  ComposeFstImpl(const FST1& fst1, const FST2& fst2,
                 const ComposeFstImplOptions<C, F, T>& opts);
  ComposeFstImpl(const ComposeFstImpl& impl);
  ~ComposeFstImpl() override;

  ComposeFstImpl* Copy() const override { return new ComposeFstImpl(*this); }

  uint64_t Properties() const override { return Properties(kFstProperties); }
  uint64_t Properties(uint64_t mask) const override;

  void Expand(StateId s) override;
  MatcherBase<Arc>* InitMatcher(const ComposeFst<Arc, C>& fst,
                                MatchType match_type) const override;

  F* GetFilter() { return filter_; }
  T* GetStateTable() { return state_table_; }
  MatchType GetMatchType() const { return match_type_; }

 protected:
  StateId ComputeStart() override;
  Weight ComputeFinal(StateId s) override;

 private:
  friend class ComposeFstMatcher<C, F, T>;

  void SetMatchType();
  // Matches every arc of the walked operand at walked_state (its implicit
  // loop first) against the searched side's matcher at searched_state.
  template <class M, class FST>
  void OrderedExpand(StateId s, StateId searched_state, M* matcher,
                     const FST& walked, StateId walked_state, bool match_input);
  template <class M>
  void MatchArc(StateId s, M* matcher, const Arc& arc, bool match_input);
  void AddArc(StateId s, const Arc& arc1, const Arc& arc2,
              const FilterState& fs);

  F* filter_;
  Matcher1* matcher1_;
  Matcher2* matcher2_;
  const FST1& fst1_;
  const FST2& fst2_;
  T* state_table_;
  MatchType match_type_;
};

// The handle. Copy (false) shares the implementation and its cache; Copy
// (true) continues from a copy of the cache and state table, independently
// and with the same ids.
template <class A, class C = DefaultCacheStore<A>>
class ComposeFst : public ImplToFst<ComposeFstImplBase<A, C>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Impl = ComposeFstImplBase<A, C>;

  // The sequence-filter composition, with the cache options of opts.
  ComposeFst(const Fst<A>& fst1, const Fst<A>& fst2,
             const CacheOptions& opts = CacheOptions())
      : ImplToFst<Impl>(MakeSequenceImpl(fst1, fst2, opts)) {}
  // The composition over the filter and state table that opts name.
  template <class M, class F, class T>
  ComposeFst(const typename M::FST& fst1, const typename M::FST& fst2,
             const ComposeFstOptions<A, M, F, T, C>& opts)
      : ImplToFst<Impl>(new ComposeFstImpl<C, F, T>(fst1, fst2, opts)) {}
  ComposeFst(const ComposeFst& fst, bool safe = false) : ImplToFst<Impl>(fst) {
    if (safe) this->SetImpl(fst.GetImpl()->Copy());
  }

  ComposeFst* Copy(bool safe = false) const override {
    return new ComposeFst(*this, safe);
  }
  void InitStateIterator(StateIteratorData<A>* data) const override {
    data->base =
        new CacheStateIterator<ComposeFst>(*this, this->GetMutableImpl());
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetMutableImpl()->InitArcIterator(s, data);
  }
  MatcherBase<A>* InitMatcher(MatchType match_type) const override {
    return this->GetImpl()->InitMatcher(*this, match_type);
  }

  StateId Start() const override { return this->GetMutableImpl()->Start(); }
  Weight Final(StateId s) const override {
    return this->GetMutableImpl()->Final(s);
  }
  size_t NumArcs(StateId s) const override {
    return this->GetMutableImpl()->NumArcs(s);
  }
  size_t NumInputEpsilons(StateId s) const override {
    return this->GetMutableImpl()->NumInputEpsilons(s);
  }
  size_t NumOutputEpsilons(StateId s) const override {
    return this->GetMutableImpl()->NumOutputEpsilons(s);
  }

  // The implementation, for the composition matcher and tests.
  Impl* GetImplementation() const { return this->GetMutableImpl(); }

 private:
  static Impl* MakeSequenceImpl(const Fst<A>& fst1, const Fst<A>& fst2,
                                const CacheOptions& opts);
};

// The matcher of a composed FST: finds the composed arcs with a label by
// matching on both operands; Find (0) answers with its loop arc alone.
template <class C, class F, class T>
class ComposeFstMatcher : public MatcherBase<typename F::Arc> {
 public:
  using Arc = typename F::Arc;
  using Label = typename Arc::Label;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Impl = ComposeFstImpl<C, F, T>;
  using Matcher1 = typename F::Matcher1;
  using Matcher2 = typename F::Matcher2;
  using FilterState = typename F::FilterState;

  ComposeFstMatcher(const ComposeFst<Arc, C>& fst, Impl* impl,
                    MatchType match_type);
  ComposeFstMatcher(const ComposeFstMatcher& matcher, bool safe);
  ~ComposeFstMatcher() override;

  ComposeFstMatcher& operator=(const ComposeFstMatcher&) = delete;

  ComposeFstMatcher* Copy(bool safe = false) const override {
    return new ComposeFstMatcher(*this, safe);
  }
  MatchType Type(bool test) const override;
  const Fst<Arc>& GetFst() const override { return fst_; }
  uint64_t Properties(uint64_t props) const override {
    return props | (error_ ? kError : 0);
  }
  uint32_t Flags() const override { return 0; }

 private:
  void SetState_(StateId s) override;
  bool Find_(Label label) override;
  bool Done_() const override;
  const Arc& Value_() const override;
  void Next_() override;

  template <class MA, class MB>
  bool FindNext(MA* matchera, MB* matcherb);

  const ComposeFst<Arc, C>& fst_;
  Impl* impl_;
  StateId s_ = kNoStateId;
  MatchType match_type_;
  Matcher1* matcher1_;
  Matcher2* matcher2_;
  bool current_loop_ = false;
  Arc loop_;
  Arc arc_;
  bool error_ = false;
};

// Instantiated once, in compose.cc: the four basic filters over the plain
// matcher holders on tropical arcs.
#define NLP_FST_COMPOSE_FST_INSTANCE(PREFIX, FILTER)           \
  PREFIX template class ComposeFstImpl<                        \
      DefaultCacheStore<StdArc>, FILTER<Matcher<Fst<StdArc>>>, \
      GenericComposeStateTable<StdArc, CharFilterState>>;
extern template class ComposeFstImplBase<StdArc>;
extern template class ComposeFst<StdArc>;
NLP_FST_COMPOSE_FST_INSTANCE(extern, NullComposeFilter)
NLP_FST_COMPOSE_FST_INSTANCE(extern, SequenceComposeFilter)
NLP_FST_COMPOSE_FST_INSTANCE(extern, AltSequenceComposeFilter)
NLP_FST_COMPOSE_FST_INSTANCE(extern, MatchComposeFilter)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPOSE_FST_H_
