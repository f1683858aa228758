// Template bodies of determinize.h.

#ifndef NLP_FST_LIB_DETERMINIZE_INL_H_
#define NLP_FST_LIB_DETERMINIZE_INL_H_

#include <map>
#include <type_traits>

#include "nlp/fst/lib/bi_table-inl.h"
#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/derived_properties.h"
#include "nlp/fst/lib/determinize.h"
#include "nlp/fst/lib/factor_weight.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

// The table owns every tuple that has an id, and ids run densely from 0 to Size() - 1.
template <class W>
DefaultDeterminizeStateTable<W>::~DefaultDeterminizeStateTable() {
  for (int id = 0; id < table_.Size(); ++id) delete table_.FindEntry(id);
}

template <class W>
int DefaultDeterminizeStateTable<W>::FindState(Tuple* tuple) {
  // FindState() always takes ownership. A tuple already present (id below the old size) is
  // deleted, so callers must not touch it afterwards.
  const int before = table_.Size();
  const int id = table_.FindId(tuple);
  if (id < before) delete tuple;
  return id;
}

template <class W>
size_t DefaultDeterminizeStateTable<W>::StateTupleKey::operator()(
    const Tuple* tuple) const {
  // The hash follows subset order, so equal subsets hash alike only in the same order. Expand()
  // sorts by state id for this.
  uint32_t h = tuple->filter_state.Hash();
  for (const DeterminizeElement<W>& e : tuple->subset) {
    const uint32_t s = static_cast<uint32_t>(e.state_id);
    h ^= (h << 1) ^ (s << 5) ^ (s >> 27) ^
         static_cast<uint32_t>(e.weight.Hash());
  }
  return h;
}

template <class W>
bool DefaultDeterminizeStateTable<W>::StateTupleEqual::operator()(
    const Tuple* x, const Tuple* y) const {
  if (x->filter_state != y->filter_state) return false;
  auto xi = x->subset.begin();
  auto yi = y->subset.begin();
  for (; xi != x->subset.end() && yi != y->subset.end(); ++xi, ++yi) {
    if (xi->state_id != yi->state_id || !(xi->weight == yi->weight)) {
      return false;
    }
  }
  // Both iterators ending together means the subsets have the same length.
  return xi == x->subset.end() && yi == y->subset.end();
}

namespace internal {

template <class A>
DeterminizeFstImplBase<A>::DeterminizeFstImplBase(
    const Fst<A>& fst, const DeterminizeFstOptions& opts)
    : ExpandingCacheImpl<DeterminizeFstImplBase, A>(opts),
      fst_(fst.Copy(false)) {
  this->SetType("determinize");
  const uint64_t props = fst.Properties(kFstProperties, false);
  // A non-zero final_arc_label counts as adding a subsequential label.
  this->SetProperties(DeterminizeProperties(props, opts.final_arc_label != 0),
                      kCopyProperties);
  this->SetInputSymbols(fst.InputSymbols());
  this->SetOutputSymbols(fst.OutputSymbols());
}

template <class A>
DeterminizeFstImplBase<A>::DeterminizeFstImplBase(
    const DeterminizeFstImplBase& impl)
    : ExpandingCacheImpl<DeterminizeFstImplBase, A>(impl, false),
      fst_(impl.fst_->Copy(true)) {
  this->SetType("determinize");
  this->SetProperties(impl.Properties(), kCopyProperties);
  this->SetInputSymbols(impl.InputSymbols());
  this->SetOutputSymbols(impl.OutputSymbols());
}

template <class A>
DeterminizeFstImplBase<A>::~DeterminizeFstImplBase() = default;

template <class A>
typename A::StateId DeterminizeFstImplBase<A>::Start() {
  // A kNoStateId start is never cached, so it is recomputed on each call.
  if (!this->HasStart()) {
    const StateId start = ComputeStart();
    if (start != kNoStateId) this->SetStart(start);
  }
  return CacheImpl<A>::Start();
}

template <class A>
typename A::Weight DeterminizeFstImplBase<A>::Final(StateId s) {
  if (!this->HasFinal(s)) this->SetFinal(s, ComputeFinal(s));
  return CacheImpl<A>::Final(s);
}

template <class A, class D>
DeterminizeFsaImpl<A, D>::DeterminizeFsaImpl(
    const Fst<A>& fst, const std::vector<Weight>* in_distances,
    std::vector<Weight>* out_dist, const DeterminizeFstOptions& opts)
    : DeterminizeFstImplBase<A>(fst, opts),
      delta_(opts.quantize_delta),
      in_distances_(in_distances),
      out_dist_(out_dist) {
  // The check may compute the acceptor property. On failure, the impl is still built but carries
  // kError.
  if (!fst.Properties(kAcceptor, true)) {
    FSTERROR() << "DeterminizeFst: argument not an acceptor";
    this->SetProperties(kError, kError);
  }
  // Clearing out_dist makes its entry i belong to result state i.
  if (out_dist_ != nullptr) out_dist_->clear();
}

template <class A, class D>
DeterminizeFsaImpl<A, D>::DeterminizeFsaImpl(const DeterminizeFsaImpl& impl)
    : DeterminizeFstImplBase<A>(impl),
      delta_(impl.delta_),
      in_distances_(nullptr),
      out_dist_(nullptr) {
  // A copy drops both distance pointers, so copying an impl that reports distances is flagged as
  // an error.
  if (impl.out_dist_ != nullptr) {
    FSTERROR() << "DeterminizeFsaImpl: cannot copy with out_dist vector";
    this->SetProperties(kError, kError);
  }
}

template <class A, class D>
uint64_t DeterminizeFsaImpl<A, D>::Properties(uint64_t mask) const {
  uint64_t props = FstImpl<A>::Properties(mask);
  // The input's error bit is read on each call, so errors raised after construction still show.
  if ((mask & kError) && this->GetFst().Properties(kError, false)) {
    props |= kError;
  }
  return props;
}

template <class A, class D>
DeterminizeFsaImpl<A, D>* DeterminizeFsaImpl<A, D>::Copy() const {
  return new DeterminizeFsaImpl(*this);
}

template <class A, class D>
typename A::StateId DeterminizeFsaImpl<A, D>::ComputeStart() {
  const StateId start = this->GetFst().Start();
  if (start == kNoStateId) return kNoStateId;
  auto* tuple = new Tuple;
  tuple->subset.push_front({start, Weight::One()});
  return FindState(tuple);
}

template <class A, class D>
typename A::Weight DeterminizeFsaImpl<A, D>::ComputeFinal(StateId s) {
  Weight sum = Weight::Zero();
  // Example (tropical): the subset {(2, 0.5), (5, 1.0)} with Final(2) = 1 and Final(5) = Zero()
  // gives 1.5.
  for (const Element& e : state_table_.GetTuple(s)->subset) {
    sum = Plus(sum, Times(e.weight, this->GetFst().Final(e.state_id)));
    if (!sum.Member()) this->SetProperties(kError, kError);
  }
  return sum;
}

template <class A, class D>
typename A::StateId DeterminizeFsaImpl<A, D>::FindState(Tuple* tuple) {
  const StateId id = state_table_.FindState(tuple);
  // Ids are dense and new states get the next id, so out_dist_ grows by one entry exactly when a
  // new state appears. Input states past in_distances_ count as Zero().
  if (in_distances_ != nullptr && out_dist_ != nullptr &&
      static_cast<StateId>(out_dist_->size()) <= id) {
    Weight distance = Weight::Zero();
    for (const Element& e : state_table_.GetTuple(id)->subset) {
      const size_t q = static_cast<size_t>(e.state_id);
      const Weight& to_final =
          q < in_distances_->size() ? (*in_distances_)[q] : Weight::Zero();
      distance = Plus(distance, Times(e.weight, to_final));
    }
    out_dist_->push_back(distance);
  }
  return id;
}

template <class A, class D>
void DeterminizeFsaImpl<A, D>::Expand(StateId s) {
  // The arcs of one label of the result: weight and destination subset.
  struct DeterminizeArc {
    // The label doubles as a "seen" flag for the map entry.
    Label label = kNoLabel;
    Weight weight = Weight::Zero();
    std::unique_ptr<Tuple> dest;
  };
  // std::map keeps the labels ordered, so the result's arcs are pushed in increasing label order.
  std::map<Label, DeterminizeArc> arcs;
  const Fst<A>& fst = this->GetFst();
  for (const Element& e : state_table_.GetTuple(s)->subset) {
    for (ArcIterator<Fst<A>> aiter(fst, e.state_id); !aiter.Done();
         aiter.Next()) {
      const A& arc = aiter.Value();
      DeterminizeArc& det_arc = arcs[arc.ilabel];
      if (det_arc.label == kNoLabel) {
        det_arc.label = arc.ilabel;
        det_arc.dest = std::make_unique<Tuple>();
      }
      det_arc.dest->subset.push_front(
          {arc.nextstate, Times(e.weight, arc.weight)});
    }
  }
  for (auto& [label, det_arc] : arcs) {
    auto& subset = det_arc.dest->subset;
    // Sorting makes duplicates adjacent and gives equal subsets one order for hashing and
    // equality.
    subset.sort([](const Element& x, const Element& y) {
      return x.state_id < y.state_id;
    });
    auto kept = subset.end();
    for (auto it = subset.begin(); it != subset.end();) {
      // The divisor also sees each duplicate separately, before the duplicates are merged.
      det_arc.weight = common_divisor_(det_arc.weight, it->weight);
      // Example: (3, w1), (3, w2), (7, w3) become (3, Plus(w1, w2)), (7, w3). erase_after removes
      // the duplicate and returns the element after it.
      if (kept != subset.end() && kept->state_id == it->state_id) {
        kept->weight = Plus(kept->weight, it->weight);
        if (!kept->weight.Member()) this->SetProperties(kError, kError);
        it = subset.erase_after(kept);
      } else {
        kept = it++;
      }
    }
    if (!det_arc.weight.Member()) this->SetProperties(kError, kError);
    for (Element& e : subset) {
      // Quantizing by delta_ makes subsets whose weights differ only slightly compare and hash as
      // one state.
      e.weight = Divide(e.weight, det_arc.weight, DIVIDE_LEFT).Quantize(delta_);
    }
  }
  // This runs only after every subset is normalized. New destinations receive ids, and out_dist_
  // entries, in label order.
  for (auto& [label, det_arc] : arcs) {
    const StateId dest = FindState(det_arc.dest.release());
    this->PushArc(s, A(label, label, det_arc.weight, dest));
  }
  this->SetArcs(s);
}

template <class A>
DeterminizeFstImpl<A>::DeterminizeFstImpl(const Fst<A>& fst,
                                          const DeterminizeFstOptions& opts)
    : DeterminizeFstImplBase<A>(fst, opts), opts_(opts) {
  // The Gallic pipeline is built over the stored copy of the input.
  Init(this->GetFst());
}

template <class A>
DeterminizeFstImpl<A>::DeterminizeFstImpl(const DeterminizeFstImpl& impl)
    : DeterminizeFstImplBase<A>(impl), opts_(impl.opts_) {
  // A copy builds its own pipeline instead of sharing from_gallic_.
  Init(this->GetFst());
}

template <class A>
DeterminizeFstImpl<A>::~DeterminizeFstImpl() = default;

template <class A>
void DeterminizeFstImpl<A>::Init(const Fst<A>& fst) {
  const CacheOptions keep_nothing(true, 0);
  // The transducer becomes a restricted-Gallic acceptor with the output strings in its weights. It
  // is determinized as an acceptor, its final weights are factored into final arcs labelled
  // final_arc_label, and it is mapped back to standard arcs.
  const StdToRestrictGallicFst to_gallic(fst, ToRestrictGallicMapper(),
                                         keep_nothing);
  const DeterminizeFst<RestrictGallicArc> determinized(
      to_gallic, nullptr, nullptr,
      DeterminizeFstOptions(opts_, opts_.quantize_delta, 0));
  const FactorWeightFst<RestrictGallicArc, RestrictGallicFactor> factored(
      determinized,
      FactorWeightFstOptions(keep_nothing, opts_.quantize_delta,
                             kFactorModeFinalWeights, opts_.final_arc_label,
                             opts_.final_arc_label));
  from_gallic_ = std::make_unique<RestrictGallicToStdFst>(
      factored, FromRestrictGallicMapper(opts_.final_arc_label), keep_nothing);
}

template <class A>
uint64_t DeterminizeFstImpl<A>::Properties(uint64_t mask) const {
  uint64_t props = FstImpl<A>::Properties(mask);
  // Errors from the input and from the pipeline are both reported.
  if ((mask & kError) && (this->GetFst().Properties(kError, false) ||
                          from_gallic_->Properties(kError, false))) {
    props |= kError;
  }
  return props;
}

template <class A>
DeterminizeFstImpl<A>* DeterminizeFstImpl<A>::Copy() const {
  return new DeterminizeFstImpl(*this);
}

template <class A>
typename A::StateId DeterminizeFstImpl<A>::ComputeStart() {
  // Start, final weights and arcs all come from from_gallic_, so the state ids are the same as its
  // ids.
  return from_gallic_->Start();
}

template <class A>
typename A::Weight DeterminizeFstImpl<A>::ComputeFinal(StateId s) {
  return from_gallic_->Final(s);
}

template <class A>
void DeterminizeFstImpl<A>::Expand(StateId s) {
  for (ArcIterator<Fst<A>> aiter(*from_gallic_, s); !aiter.Done();
       aiter.Next()) {
    this->PushArc(s, aiter.Value());
  }
  this->SetArcs(s);
}

// The common divisor of the arc's weight.
template <class A>
using DeterminizeCommonDivisor = std::conditional_t<
    std::is_same_v<A, StdArc>, DefaultCommonDivisor<TropicalWeight>,
    GallicCommonDivisor<int, TropicalWeight, kRestrictedString>>;

template <class A>
DeterminizeFstImplBase<A>* MakeDeterminizeImpl(
    const Fst<A>& fst, const DeterminizeFstOptions& opts) {
  // Only StdArc transducers take the Gallic route. Every other case uses the subset construction,
  // which flags a non-acceptor in its constructor.
  if constexpr (std::is_same_v<A, StdArc>) {
    if (!fst.Properties(kAcceptor, true)) {
      return new DeterminizeFstImpl<A>(fst, opts);
    }
  }
  return new DeterminizeFsaImpl<A, DeterminizeCommonDivisor<A>>(fst, nullptr,
                                                                nullptr, opts);
}

template <class A>
DeterminizeFstImplBase<A>* MakeDeterminizeImpl(
    const Fst<A>& fst, const std::vector<typename A::Weight>* in_distances,
    std::vector<typename A::Weight>* out_dist,
    const DeterminizeFstOptions& opts) {
  // Distances always use the subset construction. A non-acceptor still gets an impl, marked with
  // kError.
  const bool acceptor = fst.Properties(kAcceptor, true);
  if (!acceptor) {
    FSTERROR() << "DeterminizeFst:"
               << " distance to final states computed for acceptors only";
  }
  auto* impl = new DeterminizeFsaImpl<A, DeterminizeCommonDivisor<A>>(
      fst, in_distances, out_dist, opts);
  if (!acceptor) impl->SetProperties(kError, kError);
  return impl;
}

}  // namespace internal

template <class A>
DeterminizeFst<A>::DeterminizeFst(const Fst<A>& fst,
                                  const DeterminizeFstOptions& opts)
    : Base(internal::MakeDeterminizeImpl(fst, opts)) {}

template <class A>
DeterminizeFst<A>::DeterminizeFst(const Fst<A>& fst,
                                  const std::vector<Weight>* in_distances,
                                  std::vector<Weight>* out_dist,
                                  const DeterminizeFstOptions& opts)
    : Base(internal::MakeDeterminizeImpl(fst, in_distances, out_dist, opts)) {}

template <class A>
void DeterminizeFst<A>::InitStateIterator(StateIteratorData<A>* data) const {
  // The state iterator walks the cache through the mutable impl, expanding states as it reaches
  // them.
  data->base =
      new CacheStateIterator<DeterminizeFst>(*this, this->GetMutableImpl());
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DETERMINIZE_INL_H_
