// Factoring of Gallic weights: a lazily computed FST in which every arc and
// final weight carries at most one output label. A longer string keeps its
// first label on the arc and hands the rest on to a new state, which emits it
// label by label; a final weight with a long string becomes Zero and an arc
// (final_ilabel, final_olabel) emits its labels toward a state whose final
// weight holds the last one. FromGallicMapper then maps the result back to
// tropical arcs.
//
//   FactorWeightFst<LeftGallicArc, LeftGallicFactor> factored(
//       gallic, FactorWeightFstOptions(kDelta, kFactorModeFinalWeights |
//                                                 kFactorModeArcWeights));
//
// States are numbered in discovery order from the start state. An input
// with the "error" property gives an FST that reports it and has no start.

#ifndef NLP_FST_LIB_FACTOR_WEIGHT_H_
#define NLP_FST_LIB_FACTOR_WEIGHT_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/expanding_cache_impl.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_cache.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/gallic_weight.h"
#include "nlp/fst/lib/string_weight.h"

namespace nlp_fst {

constexpr uint32_t kFactorModeFinalWeights = 0x1;
constexpr uint32_t kFactorModeArcWeights = 0x2;

// Splits a Gallic weight once, into its first label (with the weight's cost)
// and the rest (with cost One); done at once for at most one label (the
// empty, infinite and bad strings included).
template <class L, class W, StringType S>
class GallicFactor {
 public:
  using Weight = GallicWeight<L, W, S>;

  explicit GallicFactor(const Weight& weight)
      : weight_(weight), done_(weight.Value1().Size() <= 1) {}

  bool Done() const { return done_; }
  void Next() { done_ = true; }
  std::pair<Weight, Weight> Value() const {
    const auto split = StringFactor<L, S>(weight_.Value1()).Value();
    return std::make_pair(Weight(split.first, weight_.Value2()),
                          Weight(split.second, W::One()));
  }

 private:
  const Weight weight_;
  bool done_;
};

using LeftGallicFactor = GallicFactor<int, TropicalWeight, kLeftString>;
using RestrictGallicFactor =
    GallicFactor<int, TropicalWeight, kRestrictedString>;

struct FactorWeightFstOptions : CacheOptions {
  explicit FactorWeightFstOptions(
      float quantize_delta = kDelta,
      uint32_t factor_mode = kFactorModeFinalWeights | kFactorModeArcWeights,
      int split_ilabel = 0, int split_olabel = 0)
      : quantize_delta(quantize_delta),
        factor_mode(factor_mode),
        split_ilabel(split_ilabel),
        split_olabel(split_olabel) {}
  FactorWeightFstOptions(const CacheOptions& opts, float quantize_delta,
                         uint32_t factor_mode, int split_ilabel = 0,
                         int split_olabel = 0)
      : CacheOptions(opts),
        quantize_delta(quantize_delta),
        factor_mode(factor_mode),
        split_ilabel(split_ilabel),
        split_olabel(split_olabel) {}

  float quantize_delta;  // Rounding step of the costs handed on.
  uint32_t factor_mode;  // kFactorModeFinalWeights | kFactorModeArcWeights.
  int split_ilabel;      // Labels of the arcs that split final weights.
  int split_olabel;
};

template <class A, class F>
class FactorWeightFst;

namespace internal {

template <class A, class F>
class FactorWeightFstImpl
    : public ExpandingCacheImpl<FactorWeightFstImpl<A, F>, A> {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  // A state of the result: a state of the input (kNoStateId for one that
  // only emits the rest of a final weight) and the weight still owed.
  struct Element {
    StateId state;
    Weight weight;
  };

  FactorWeightFstImpl(const Fst<A>& fst, const FactorWeightFstOptions& opts);
  // A safe copy: a new cache and tables over a safe copy of the input.
  explicit FactorWeightFstImpl(const FactorWeightFstImpl& impl);
  ~FactorWeightFstImpl() override;

  uint64_t Properties() const override { return Properties(kFstProperties); }
  // The stored bits, with "error" when the input has it.
  uint64_t Properties(uint64_t mask) const override;

  StateId Start();
  Weight Final(StateId s);
  void Expand(StateId s);

  const Element& GetElement(StateId s) const { return elements_[s]; }

 private:
  struct ElementKey {
    size_t operator()(const Element& e) const {
      return static_cast<uint32_t>(e.state) * 7853U +
             static_cast<uint32_t>(e.weight.Hash());
    }
  };
  struct ElementEqual {
    bool operator()(const Element& e1, const Element& e2) const {
      return e1.state == e2.state && e1.weight == e2.weight;
    }
  };

  void Init();
  StateId FindState(const Element& element);
  // Pushes onto s the arc (ilabel, olabel, first label of the factored
  // weight) into the state of (next, the rest rounded to delta).
  void PushSplitArc(StateId s, Label ilabel, Label olabel, const F& factor,
                    StateId next);
  // The weight owed at s when it ends there: its residual times the input's
  // final weight.
  Weight FinalResidual(const Element& element) const;

  std::unique_ptr<const Fst<A>> fst_;
  const FactorWeightFstOptions opts_;
  std::vector<Element> elements_;
  std::unordered_map<Element, StateId, ElementKey, ElementEqual> index_;
  std::vector<StateId> unfactored_;
};

}  // namespace internal

template <class A, class F>
class FactorWeightFst
    : public ImplToFst<internal::FactorWeightFstImpl<A, F>, Fst<A>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Impl = internal::FactorWeightFstImpl<A, F>;

  FactorWeightFst(const Fst<A>& fst, const FactorWeightFstOptions& opts)
      : Base(new Impl(fst, opts)) {}
  FactorWeightFst(const FactorWeightFst& fst, bool safe = false) : Base(fst) {
    if (safe) this->SetImpl(new Impl(*fst.GetImpl()));
  }

  FactorWeightFst* Copy(bool safe = false) const override {
    return new FactorWeightFst(*this, safe);
  }

  void InitStateIterator(StateIteratorData<A>* data) const override {
    data->base =
        new CacheStateIterator<FactorWeightFst>(*this, this->GetMutableImpl());
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetMutableImpl()->InitArcIterator(s, data);
  }

 private:
  using Base = ImplToFst<Impl, Fst<A>>;

 public:
  // The implementation, for its elements and cache in tests.
  using Base::GetImpl;
};

#define NLP_FST_FACTOR_WEIGHT_INSTANCES(PREFIX, A, F)        \
  PREFIX template class internal::FactorWeightFstImpl<A, F>; \
  PREFIX template class FactorWeightFst<A, F>;               \
  PREFIX template class CacheStateIterator<FactorWeightFst<A, F>>;
NLP_FST_FACTOR_WEIGHT_INSTANCES(extern, LeftGallicArc, LeftGallicFactor)
NLP_FST_FACTOR_WEIGHT_INSTANCES(extern, RestrictGallicArc, RestrictGallicFactor)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FACTOR_WEIGHT_H_
