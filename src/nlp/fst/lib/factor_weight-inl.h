// Template bodies of factor_weight.h.

#ifndef NLP_FST_LIB_FACTOR_WEIGHT_INL_H_
#define NLP_FST_LIB_FACTOR_WEIGHT_INL_H_

#include <cstdint>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/factor_weight.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace internal {

// Holds an unsafe copy of the input; mode 0 only warns and yields the input's arcs and final
// weights without factoring.
template <class A, class F>
FactorWeightFstImpl<A, F>::FactorWeightFstImpl(
    const Fst<A>& fst, const FactorWeightFstOptions& opts)
    : ExpandingCacheImpl<FactorWeightFstImpl, A>(opts),
      fst_(fst.Copy(false)),
      opts_(opts) {
  Init();
  if (opts_.factor_mode == 0) {
    DecoderLogger("WARNING", false).stream()
        << "FactorWeightFst: factor mode is set to 0: "
        << "factoring neither arc weights nor final weights.";
  }
}

// Starts a new, empty cache and empty state tables over a safe copy of the input, then overwrites
// the properties Init set with the source's stored ones.
template <class A, class F>
FactorWeightFstImpl<A, F>::FactorWeightFstImpl(const FactorWeightFstImpl& impl)
    : ExpandingCacheImpl<FactorWeightFstImpl, A>(impl, false),
      fst_(impl.fst_->Copy(true)),
      opts_(impl.opts_) {
  Init();
  this->SetProperties(impl.FstImpl<A>::Properties(kCopyProperties),
                      kCopyProperties);
}

template <class A, class F>
FactorWeightFstImpl<A, F>::~FactorWeightFstImpl() = default;

// From the input's properties it always keeps error, acceptor, acyclic, accessible and
// coaccessible; the listed others survive only when the input is accessible.
template <class A, class F>
void FactorWeightFstImpl<A, F>::Init() {
  this->SetType("factor_weight");
  const uint64_t props = fst_->Properties(kFstProperties, false);
  uint64_t kept = kError | kAcceptor | kAcyclic | kAccessible | kCoaccessible;
  if (props & kAccessible) {
    kept |= kNotAcceptor | kNonInputDeterministic | kNonOutputDeterministic |
            kInputOutputEpsilons | kInputEpsilons | kOutputEpsilons |
            kNotInputLabelSorted | kNotOutputLabelSorted | kCyclic;
  }
  this->SetProperties(props & kept, kCopyProperties);
  this->SetInputSymbols(fst_->InputSymbols());
  this->SetOutputSymbols(fst_->OutputSymbols());
}

// Checks the input's error bit on every query, so an error found in the input after construction
// still shows here.
template <class A, class F>
uint64_t FactorWeightFstImpl<A, F>::Properties(uint64_t mask) const {
  uint64_t props = FstImpl<A>::Properties(mask);
  if ((mask & kError) && fst_->Properties(kError, false)) props |= kError;
  return props;
}

// With arc weights not factored, a real state with residual One is found through unfactored_,
// indexed by input state. Input state 5 seen first resizes it to 6, filled with kNoStateId, and
// takes id elements_.size(). Every other element goes through the hash index, and ids always
// follow discovery order.
template <class A, class F>
typename A::StateId FactorWeightFstImpl<A, F>::FindState(
    const Element& element) {
  if (!(opts_.factor_mode & kFactorModeArcWeights) &&
      element.weight == Weight::One() && element.state != kNoStateId) {
    if (unfactored_.size() <= static_cast<size_t>(element.state)) {
      unfactored_.resize(element.state + 1, kNoStateId);
    }
    StateId& id = unfactored_[element.state];
    if (id == kNoStateId) {
      id = static_cast<StateId>(elements_.size());
      elements_.push_back(element);
    }
    return id;
  }
  const auto found = index_.find(element);
  if (found != index_.end()) return found->second;
  const StateId id = static_cast<StateId>(elements_.size());
  elements_.push_back(element);
  index_.emplace(element, id);
  return id;
}

// The start element is (input start, One). An input without a start returns kNoStateId and caches
// nothing.
template <class A, class F>
typename A::StateId FactorWeightFstImpl<A, F>::Start() {
  if (!this->HasStart()) {
    const StateId start = fst_->Start();
    if (start == kNoStateId) return kNoStateId;
    this->SetStart(FindState({start, Weight::One()}));
  }
  return CacheImpl<A>::Start();
}

// A state that only emits the rest of a final weight owes that weight itself as its final weight.
template <class A, class F>
typename A::Weight FactorWeightFstImpl<A, F>::FinalResidual(
    const Element& element) const {
  if (element.state == kNoStateId) return element.weight;
  return Times(element.weight, fst_->Final(element.state));
}

// When final weights are factored and the residual has more than one label, the final weight
// becomes Zero; Expand adds the split arc that carries it instead.
template <class A, class F>
typename A::Weight FactorWeightFstImpl<A, F>::Final(StateId s) {
  if (!this->HasFinal(s)) {
    const Weight weight = FinalResidual(elements_[s]);
    const bool split =
        (opts_.factor_mode & kFactorModeFinalWeights) && !F(weight).Done();
    this->SetFinal(s, split ? Weight::Zero() : weight);
  }
  return CacheImpl<A>::Final(s);
}

// Rounding the rest to quantize_delta lets residuals with nearly equal costs map to the same
// state.
template <class A, class F>
void FactorWeightFstImpl<A, F>::PushSplitArc(StateId s, Label ilabel,
                                             Label olabel, const F& factor,
                                             StateId next) {
  const std::pair<Weight, Weight> split = factor.Value();
  this->PushArc(
      s, A(ilabel, olabel, split.first,
           FindState({next, split.second.Quantize(opts_.quantize_delta)})));
}

// Each arc carries the residual times its weight. When arc weights are not factored, or the
// product has at most one label, the whole product goes on the arc into (next, One). Otherwise the
// first label stays on the arc and the rest moves into the next state. A final split is pushed
// only for emit-only states or input states that are final, and it leads to an emit-only element.
template <class A, class F>
void FactorWeightFstImpl<A, F>::Expand(StateId s) {
  // A copy: FindState may grow the element table.
  const Element element = elements_[s];
  if (element.state != kNoStateId) {
    for (ArcIterator<Fst<A>> aiter(*fst_, element.state); !aiter.Done();
         aiter.Next()) {
      const A& arc = aiter.Value();
      const Weight weight = Times(element.weight, arc.weight);
      F factor(weight);
      if (!(opts_.factor_mode & kFactorModeArcWeights) || factor.Done()) {
        this->PushArc(s, A(arc.ilabel, arc.olabel, weight,
                           FindState({arc.nextstate, Weight::One()})));
      } else {
        PushSplitArc(s, arc.ilabel, arc.olabel, factor, arc.nextstate);
      }
    }
  }
  if ((opts_.factor_mode & kFactorModeFinalWeights) &&
      (element.state == kNoStateId ||
       fst_->Final(element.state) != Weight::Zero())) {
    F factor(FinalResidual(element));
    if (!factor.Done()) {
      PushSplitArc(s, opts_.split_ilabel, opts_.split_olabel, factor,
                   kNoStateId);
    }
  }
  // Marks s expanded, so later arc queries answer from the cache.
  this->SetArcs(s);
}

}  // namespace internal
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FACTOR_WEIGHT_INL_H_
