// Template bodies of arc_map_fst.h.

#ifndef NLP_FST_LIB_ARC_MAP_FST_INL_H_
#define NLP_FST_LIB_ARC_MAP_FST_INL_H_

#include <cstdint>

#include "nlp/fst/lib/arc_map_fst.h"
#include "nlp/fst/lib/cache-inl.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace internal {

// Detects whether a mapper has an Error() method, so that MapperError can ask it; a mapper without
// one is treated as never failing.
template <class M, class = void>
struct HasMapperError : std::false_type {};
template <class M>
struct HasMapperError<M, std::void_t<decltype(std::declval<M>().Error())>>
    : std::true_type {};

// The input and the mapper are copied before Init runs, because Init reads both.
template <class A, class B, class C>
ArcMapFstImpl<A, B, C>::ArcMapFstImpl(const Fst<A>& fst, const C& mapper,
                                      const CacheOptions& opts)
    : ExpandingCacheImpl<ArcMapFstImpl, B>(opts),
      fst_(fst.Copy(false)),
      mapper_(new C(mapper)) {
  Init();
}

// The copy starts with an empty cache, and nstates_ starts again at 0. Init recomputes superfinal_
// from the mapper, so a superfinal state that impl created lazily under kAllowSuperfinal is not
// carried over.
template <class A, class B, class C>
ArcMapFstImpl<A, B, C>::ArcMapFstImpl(const ArcMapFstImpl& impl)
    : ExpandingCacheImpl<ArcMapFstImpl, B>(impl, false),
      fst_(impl.fst_->Copy(true)),
      mapper_(new C(*impl.mapper_)) {
  Init();
}

template <class A, class B, class C>
ArcMapFstImpl<A, B, C>::~ArcMapFstImpl() = default;

template <class A, class B, class C>
void ArcMapFstImpl<A, B, C>::Init() {
  this->SetType("map");
  this->SetInputSymbols(mapper_->KeepInputSymbols() ? fst_->InputSymbols()
                                                    : nullptr);
  this->SetOutputSymbols(mapper_->KeepOutputSymbols() ? fst_->OutputSymbols()
                                                      : nullptr);
  // An input with no start state gives an empty output with no superfinal state, whatever the
  // mapper's final action is.
  if (fst_->Start() == kNoStateId) {
    final_action_ = kNoSuperfinal;
    this->SetProperties(kNullProperties);
  } else {
    final_action_ = MapperFinalAction(*mapper_);
    this->SetProperties(
        mapper_->Properties(fst_->Properties(kCopyProperties, false)));
    // With kRequireSuperfinal the superfinal state is output state 0, so OutputState shifts every
    // input state up by one. For example, input start 0 becomes output state 1.
    if (final_action_ == kRequireSuperfinal) superfinal_ = 0;
  }
}

template <class A, class B, class C>
bool ArcMapFstImpl<A, B, C>::MapperError() const {
  if constexpr (HasMapperError<C>::value) {
    return mapper_->Error();
  } else {
    return false;
  }
}

template <class A, class B, class C>
uint64_t ArcMapFstImpl<A, B, C>::Properties(uint64_t mask) const {
  uint64_t props = FstImpl<B>::Properties(mask);
  if ((mask & kError) && (fst_->Properties(kError, false) || MapperError())) {
    props |= kError;
  }
  return props;
}

template <class A, class B, class C>
typename B::StateId ArcMapFstImpl<A, B, C>::OutputState(StateId s) {
  if (s == kNoStateId) return kNoStateId;
  // Ids below the superfinal state keep their number, and the rest move up by one. For example,
  // with superfinal_ 3, input 2 stays 2 and input 3 becomes 4.
  const StateId o = superfinal_ == kNoStateId || s < superfinal_ ? s : s + 1;
  // nstates_ stays one past the largest output id handed out, and Expand uses it as the next free
  // id for a kAllowSuperfinal state.
  if (o >= nstates_) nstates_ = o + 1;
  return o;
}

template <class A, class B, class C>
typename B::StateId ArcMapFstImpl<A, B, C>::Start() {
  if (!this->HasStart()) this->SetStart(OutputState(fst_->Start()));
  return CacheImpl<B>::Start();
}

template <class A, class B, class C>
typename B::Weight ArcMapFstImpl<A, B, C>::Final(StateId s) {
  if (this->HasFinal(s)) return CacheImpl<B>::Final(s);
  Weight weight = Weight::Zero();
  if (final_action_ == kRequireSuperfinal) {
    weight = s == superfinal_ ? Weight::One() : Weight::Zero();
  } else if (final_action_ == kAllowSuperfinal && s == superfinal_) {
    weight = Weight::One();
  } else {
    // The final weight comes from mapping a label-less arc that carries the input's final weight.
    // If the mapper adds labels, that weight belongs on a superfinal arc and is Zero here. When
    // the action allows no superfinal state, this is an error instead.
    const B arc = (*mapper_)(A(0, 0, fst_->Final(InputState(s)), kNoStateId));
    const bool labelled = arc.ilabel != 0 || arc.olabel != 0;
    weight = arc.weight;
    if (labelled && final_action_ == kNoSuperfinal) {
      FSTERROR() << "ArcMapFst: non-zero arc labels for superfinal arc";
      this->SetProperties(kError, kError);
    } else if (labelled) {
      weight = Weight::Zero();
    }
  }
  this->SetFinal(s, weight);
  return weight;
}

template <class A, class B, class C>
void ArcMapFstImpl<A, B, C>::Expand(StateId s) {
  if (s == superfinal_) {
    this->SetArcs(s);
    return;
  }
  const StateId is = InputState(s);
  for (ArcIterator<Fst<A>> aiter(*fst_, is); !aiter.Done(); aiter.Next()) {
    A arc = aiter.Value();
    arc.nextstate = OutputState(arc.nextstate);
    this->PushArc(s, (*mapper_)(arc));
  }
  // A final weight already known to be non-Zero needs no superfinal arc.
  if (!this->HasFinal(s) || CacheImpl<B>::Final(s) == Weight::Zero()) {
    if (final_action_ == kAllowSuperfinal) {
      B arc = (*mapper_)(A(0, 0, fst_->Final(is), kNoStateId));
      if (arc.ilabel != 0 || arc.olabel != 0) {
        // The superfinal state takes the next free output id, and from then on OutputState and
        // InputState shift every later input state by one.
        if (superfinal_ == kNoStateId) superfinal_ = nstates_++;
        arc.nextstate = superfinal_;
        this->PushArc(s, arc);
      }
    } else if (final_action_ == kRequireSuperfinal) {
      const B arc = (*mapper_)(A(0, 0, fst_->Final(is), kNoStateId));
      // Under kRequireSuperfinal, any labelled or non-Zero mapped final weight becomes an arc to
      // the superfinal state, which is state 0.
      if (arc.ilabel != 0 || arc.olabel != 0 || arc.weight != Weight::Zero()) {
        this->PushArc(s, B(arc.ilabel, arc.olabel, arc.weight, superfinal_));
      }
    }
  }
  this->SetArcs(s);
}

}  // namespace internal

template <class A, class B, class C>
void ArcMapFstStateIterator<A, B, C>::Reset() {
  s_ = 0;
  siter_.Reset();
  // Under kRequireSuperfinal the superfinal state always exists, so the iterator owes one state
  // beyond the input's from the start.
  superfinal_ = impl_->final_action_ == kRequireSuperfinal;
  CheckSuperfinal();
}

template <class A, class B, class C>
void ArcMapFstStateIterator<A, B, C>::CheckSuperfinal() {
  // Only kAllowSuperfinal needs this scan. Each input state visited is checked for a final weight
  // that maps to a labelled arc, because such a weight means one extra state must be yielded.
  if (impl_->final_action_ != kAllowSuperfinal || superfinal_) return;
  if (siter_.Done()) return;
  const B arc = (*impl_->mapper_)(
      A(0, 0, impl_->fst_->Final(siter_.Value()), kNoStateId));
  if (arc.ilabel != 0 || arc.olabel != 0) superfinal_ = true;
}

template <class A, class B, class C>
void ArcMapFstStateIterator<A, B, C>::Next_() {
  ++s_;
  // s_ counts output ids in order. Once the input states run out, the next step uses up the one
  // pending superfinal state, and the iteration is then done.
  if (!siter_.Done()) {
    siter_.Next();
    CheckSuperfinal();
    // The extra state is the superfinal one: make it now when no expansion
    // has, so that a caller reading its final weight first reads no input
    // state past the last.
    if (siter_.Done() && superfinal_ && impl_->superfinal_ == kNoStateId) {
      impl_->superfinal_ = s_;
      if (impl_->nstates_ <= s_) impl_->nstates_ = s_ + 1;
    }
  } else {
    superfinal_ = false;
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ARC_MAP_FST_INL_H_
