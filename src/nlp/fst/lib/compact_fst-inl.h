// Template bodies of compact FSTs (compact_fst.h). Included only by the
// files that instantiate compact FST classes.

#ifndef NLP_FST_LIB_COMPACT_FST_INL_H_
#define NLP_FST_LIB_COMPACT_FST_INL_H_

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/compact_fst.h"
#include "nlp/fst/lib/default_compact_store-inl.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/sorted_matcher-inl.h"

namespace nlp_fst {
namespace internal {

// Whether the compactor can expand the element: compactors whose elements
// index tables of their own (ValidElement) check them; for the others every
// element expands.
template <class C, class E>
auto CompactorAccepts(const C& compactor, const E& element, int)
    -> decltype(compactor.ValidElement(element)) {
  // Chosen when C has ValidElement, because the int argument 0 matches this overload exactly.
  // Otherwise SFINAE removes it.
  return compactor.ValidElement(element);
}
template <class C, class E>
bool CompactorAccepts(const C&, const E&, long) {  // NOLINT(runtime/int)
  // The fallback, reached through the int-to-long conversion, for compactors without ValidElement.
  return true;
}
template <class C, class E>
bool CompactorAccepts(const C& compactor, const E& element) {
  // The literal 0 is an int, which makes the first overload preferred whenever it exists.
  return CompactorAccepts(compactor, element, 0);
}

}  // namespace internal

template <class A, class C, class U, class S>
const std::string& CompactFstImpl<A, C, U, S>::TypeName() {
  // Built once per instantiation, the first time it is needed, and never deleted, so the reference
  // stays valid during static destruction.
  static const std::string* const type = [] {
    std::string* name = new std::string("compact_" + C::Type());
    // For example, a store of type "compact" gives just "compact_" + C::Type().
    if (S::Type() != "compact") name->append("_" + S::Type());
    return name;
  }();
  return *type;
}

template <class A, class C, class U, class S>
CompactFstImpl<A, C, U, S>::CompactFstImpl() : CacheBase(CompactFstOptions()) {
  this->SetType(TypeName());
  this->SetProperties(kNullProperties | kExpanded);
}

template <class A, class C, class U, class S>
CompactFstImpl<A, C, U, S>::CompactFstImpl(const Fst<A>& fst,
                                           const C& compactor,
                                           const CompactFstOptions& opts)
    : CacheBase(opts), compactor_(new C(compactor)), own_compactor_(true) {
  this->SetType(TypeName());
  this->SetInputSymbols(fst.InputSymbols());
  this->SetOutputSymbols(fst.OutputSymbols());
  // The source is tested before anything is compacted: compacting an arc
  // that does not fit an element is a broken invariant that ends the
  // process, while an unfit source is only a failed conversion.
  const uint64_t copy_props = fst.Properties(kCopyProperties, true);
  if ((copy_props & kError) || !compactor_->Compatible(fst)) {
    LOG(ERROR) << "CompactFstImpl: input fst incompatible with compactor";
    // An empty store rather than null, so that Start, Final and NumStates still have data to read.
    data_ = new S(*compactor_);
    this->SetProperties(kError, kError);
    return;
  }
  // Compacts every state of fst through the copied compactor.
  data_ = new S(fst, *compactor_);
  if (data_->Error()) this->SetProperties(kError, kError);
  this->SetProperties(copy_props | kExpanded);
}

template <class A, class C, class U, class S>
CompactFstImpl<A, C, U, S>::CompactFstImpl(const CompactFstImpl& impl)
    : CacheBase(CompactFstOptions(
          CacheOptions(impl.GetCacheGc(), impl.GetCacheLimit()))),
      compactor_(impl.compactor_ != nullptr ? new C(*impl.compactor_)
                                            : nullptr),
      own_compactor_(true),
      data_(impl.data_) {
  if (data_ != nullptr) data_->IncrRefCount();
  this->SetType(impl.Type());
  this->SetProperties(impl.Properties());
  this->SetInputSymbols(impl.InputSymbols());
  this->SetOutputSymbols(impl.OutputSymbols());
}

template <class A, class C, class U, class S>
CompactFstImpl<A, C, U, S>::~CompactFstImpl() {
  if (own_compactor_) delete compactor_;
  // The last implementation holding the store deletes it.
  if (data_ != nullptr && data_->DecrRefCount() == 0) delete data_;
}

template <class A, class C, class U, class S>
typename A::StateId CompactFstImpl<A, C, U, S>::Start() {
  // HasStart is true at once when the FST carries the error property, and
  // the start then stays kNoStateId.
  if (!this->HasStart()) {
    // data_ is null only for a default-constructed implementation whose Read has not yet set a
    // store.
    this->SetStart(data_ != nullptr ? data_->Start() : kNoStateId);
  }
  return CacheBase::Start();
}

template <class A, class C, class U, class S>
typename A::Weight CompactFstImpl<A, C, U, S>::Final(StateId s) {
  // A cached value comes from an earlier Expand. Otherwise only the first element is read, because
  // a final-weight element always comes first.
  if (this->HasFinal(s)) return CacheBase::Final(s);
  U begin = 0;
  U end = 0;
  ElementRange(s, &begin, &end);
  // A state with no elements is not final.
  if (begin == end) return Weight::Zero();
  // Asks the compactor only for the input label and weight.
  const A arc = ComputeArc(s, begin, kArcFlagILabel | kArcFlagWeight);
  return arc.ilabel == kNoLabel ? arc.weight : Weight::Zero();
}

template <class A, class C, class U, class S>
typename A::StateId CompactFstImpl<A, C, U, S>::NumStates() const {
  if (this->Properties(kError) || data_ == nullptr) return 0;
  return static_cast<StateId>(data_->NumStates());
}

template <class A, class C, class U, class S>
size_t CompactFstImpl<A, C, U, S>::NumArcs(StateId s) {
  // Without a cache entry, the count is the number of elements, less a leading final-weight
  // element. For example, 4 elements with a final weight first give 3 arcs.
  if (this->HasArcs(s)) return CacheBase::NumArcs(s);
  U begin = 0;
  U end = 0;
  ElementRange(s, &begin, &end);
  size_t narcs = end - begin;
  if (narcs > 0 && ComputeArc(s, begin, kArcFlagILabel).ilabel == kNoLabel) {
    --narcs;
  }
  return narcs;
}

template <class A, class C, class U, class S>
size_t CompactFstImpl<A, C, U, S>::NumInputEpsilons(StateId s) {
  // On an FST not sorted by input label, epsilons can appear anywhere, so the state is expanded
  // and counted from the cache. A sorted one is counted from the elements without filling the
  // cache.
  if (!this->HasArcs(s) && !this->Properties(kInputLabelSorted)) Expand(s);
  if (this->HasArcs(s)) return CacheBase::NumInputEpsilons(s);
  return CountEpsilons(s, false);
}

template <class A, class C, class U, class S>
size_t CompactFstImpl<A, C, U, S>::NumOutputEpsilons(StateId s) {
  if (!this->HasArcs(s) && !this->Properties(kOutputLabelSorted)) Expand(s);
  if (this->HasArcs(s)) return CacheBase::NumOutputEpsilons(s);
  return CountEpsilons(s, true);
}

template <class A, class C, class U, class S>
size_t CompactFstImpl<A, C, U, S>::CountEpsilons(StateId s,
                                                 bool output_epsilons) {
  const uint32_t flags = output_epsilons ? kArcFlagOLabel : kArcFlagILabel;
  U begin = 0;
  U end = 0;
  ElementRange(s, &begin, &end);
  size_t num_eps = 0;
  for (U i = begin; i < end; ++i) {
    const A arc = ComputeArc(s, i, flags);
    const Label label = output_epsilons ? arc.olabel : arc.ilabel;
    // Skips the final-weight element.
    if (label == kNoLabel) continue;
    // On a sorted FST, the labels up to 0 come first, so the first positive label ends the count.
    if (label > 0) break;
    ++num_eps;
  }
  return num_eps;
}

template <class A, class C, class U, class S>
void CompactFstImpl<A, C, U, S>::Expand(StateId s) {
  U begin = 0;
  U end = 0;
  ElementRange(s, &begin, &end);
  bool final_seen = false;
  for (U i = begin; i < end; ++i) {
    const A arc = ComputeArc(s, i, kArcFlagsValue);
    if (arc.ilabel == kNoLabel) {
      // Caching the final weight here lets Final answer from the cache afterwards.
      this->SetFinal(s, arc.weight);
      final_seen = true;
    } else {
      this->PushArc(s, arc);
    }
  }
  // Makes HasFinal true even for a non-final state, so Final never reads the elements again.
  if (!final_seen) this->SetFinal(s, Weight::Zero());
  // Called only after every arc has been pushed, so HasArcs never reports a partial list.
  this->SetArcs(s);
}

template <class A, class C, class U, class S>
void CompactFstImpl<A, C, U, S>::InitStateIterator(
    StateIteratorData<A>* data) const {
  // No iterator object is set here; the states are numbered 0 to nstates - 1.
  data->base = nullptr;
  data->nstates = NumStates();
}

template <class A, class C, class U, class S>
void CompactFstImpl<A, C, U, S>::InitArcIterator(StateId s,
                                                 ArcIteratorData<A>* data) {
  if (!this->HasArcs(s)) Expand(s);
  CacheBase::InitArcIterator(s, data);
}

template <class A, class C, class U, class S>
bool CompactFstImpl<A, C, U, S>::Validate(const FstReadOptions& opts) const {
  const U nstates = data_->NumStates();
  const int32_t start = data_->Start();
  // The start must be kNoStateId or below nstates. For example, with 3 states a start of 3 is
  // refused.
  if (start < kNoStateId ||
      (start != kNoStateId && static_cast<U>(start) >= nstates)) {
    LOG(ERROR) << "CompactFstImpl::Read: Bad start state: " << opts.source;
    return false;
  }
  // A size of -1 means each state's run of elements comes from the store's index.
  if (compactor_->Size() == -1) {
    // The store has checked that its index is increasing and ends at the
    // number of elements; ranges are therefore inside the element array.
    if (data_->States(0) != 0 ||
        data_->States(nstates) != data_->NumCompacts()) {
      LOG(ERROR) << "CompactFstImpl::Read: Bad state index: " << opts.source;
      return false;
    }
  } else if (static_cast<uint64_t>(nstates) *
                 static_cast<uint64_t>(compactor_->Size()) !=
             data_->NumCompacts()) {
    LOG(ERROR) << "CompactFstImpl::Read: Bad number of elements: "
               << opts.source;
    return false;
  }
  // Every arc must lead to a state of the FST, and a final-weight element
  // may only open a state's run: anywhere else it would be handed out as an
  // arc without a destination.
  U narcs = 0;
  for (U s = 0; s < nstates; ++s) {
    const StateId state = static_cast<StateId>(s);
    U begin = 0;
    U end = 0;
    ElementRange(state, &begin, &end);
    for (U i = begin; i < end; ++i) {
      const Element element = data_->Compacts(i);
      // Checked before Expand, so an element that does not expand safely is never expanded.
      if (!internal::CompactorAccepts(*compactor_, element)) {
        LOG(ERROR) << "CompactFstImpl::Read: Bad element " << i << " of state "
                   << s << ": " << opts.source;
        return false;
      }
      const A arc = compactor_->Expand(state, element, kArcFlagsValue);
      if (arc.ilabel == kNoLabel) {
        if (i != begin) {
          LOG(ERROR) << "CompactFstImpl::Read: Misplaced final weight in "
                        "state "
                     << s << ": " << opts.source;
          return false;
        }
        continue;
      }
      // A destination outside 0 to nstates - 1 would make later state lookups read beyond the
      // store.
      if (arc.nextstate < 0 || static_cast<U>(arc.nextstate) >= nstates) {
        LOG(ERROR) << "CompactFstImpl::Read: Bad destination " << arc.nextstate
                   << " of an arc of state " << s << ": " << opts.source;
        return false;
      }
      ++narcs;
    }
  }
  // The stored arc count must equal the non-final elements counted above.
  if (narcs != data_->NumArcs()) {
    LOG(ERROR) << "CompactFstImpl::Read: Bad number of arcs: " << opts.source;
    return false;
  }
  return true;
}

template <class A, class C, class U, class S>
CompactFstImpl<A, C, U, S>* CompactFstImpl<A, C, U, S>::Read(
    std::istream& strm, const FstReadOptions& opts) {
  // The unique_ptr frees the implementation on every early return. The destructor then handles a
  // compactor or store that is still null.
  std::unique_ptr<CompactFstImpl> impl(new CompactFstImpl);
  FstHeader hdr;
  // Versions below kMinFileVersion are refused.
  if (!impl->ReadHeader(strm, opts, kMinFileVersion, &hdr)) return nullptr;
  // A compact FST is expanded and never mutable, whatever a damaged header
  // claims.
  impl->SetProperties((hdr.Properties() & kCopyProperties) | kExpanded);
  // Version 1 is always the aligned form.
  if (hdr.Version() == kAlignedFileVersion) {
    // Sets the aligned flag so the store reads the aligned layout.
    hdr.SetFlags(hdr.GetFlags() | kHeaderAligned);
  }
  // The compactor comes first in the file, and S::Read needs it.
  impl->compactor_ = C::Read(strm);
  if (impl->compactor_ == nullptr) return nullptr;
  // From here on, the destructor deletes the compactor, including after a later failure.
  impl->own_compactor_ = true;
  impl->data_ = S::Read(strm, opts, hdr, *impl->compactor_);
  if (impl->data_ == nullptr) return nullptr;
  // A store that fails validation is discarded with the implementation.
  if (!impl->Validate(opts)) return nullptr;
  return impl.release();
}

template <class A, class C, class U, class S>
bool CompactFstImpl<A, C, U, S>::Write(std::ostream& strm,
                                       const FstWriteOptions& opts) const {
  if (data_ == nullptr) {
    // Only a default-constructed FST has no store; it is never written.
    LOG(ERROR) << "CompactFstImpl::Write: No compact data: " << opts.source;
    return false;
  }
  FstHeader hdr;
  hdr.SetStart(data_->Start());
  hdr.SetNumStates(data_->NumStates());
  hdr.SetNumArcs(data_->NumArcs());
  // Aligned output is written as version 1, unaligned as version 2.
  const int version = opts.align ? kAlignedFileVersion : kFileVersion;
  // The header, then the compactor, then the store: the order Read expects.
  this->WriteHeader(strm, opts, version, &hdr);
  compactor_->Write(strm);
  return data_->Write(strm, opts);
}

template <class A, class C, class U, class S>
CompactFst<A, C, U, S>* CompactFst<A, C, U, S>::Read(
    std::istream& strm, const FstReadOptions& opts) {
  Impl* impl = Impl::Read(strm, opts);
  // A null result from Impl::Read stays null, with no FST built.
  return impl != nullptr ? new CompactFst(impl) : nullptr;
}

template <class A, class C, class U, class S>
MatcherBase<A>* CompactFst<A, C, U, S>::InitMatcher(
    MatchType match_type) const {
  // The matcher is returned to the caller, who owns it.
  return new SortedMatcher<CompactFst>(*this, match_type);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPACT_FST_INL_H_
