// FSTs that know their number of states.

#ifndef NLP_FST_LIB_EXPANDED_FST_H_
#define NLP_FST_LIB_EXPANDED_FST_H_

#include "base/casts.h"
#include "nlp/fst/lib/fst.h"

namespace nlp_fst {

// An FST whose states are 0 to NumStates()-1. An FST whose stored properties
// include kExpanded is always one.
template <class A>
class ExpandedFst : public Fst<A> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;

  virtual StateId NumStates() const = 0;

  ExpandedFst* Copy(bool safe = false) const override = 0;
};

// ImplToFst with the state count read from the implementation.
template <class I, class F = ExpandedFst<typename I::Arc>>
class ImplToExpandedFst : public ImplToFst<I, F> {
 public:
  using Arc = typename I::Arc;
  using StateId = typename Arc::StateId;

  StateId NumStates() const override { return this->GetImpl()->NumStates(); }

 protected:
  explicit ImplToExpandedFst(I* impl) : ImplToFst<I, F>(impl) {}
  ImplToExpandedFst(const ImplToExpandedFst& fst) : ImplToFst<I, F>(fst) {}
  ImplToExpandedFst& operator=(const ImplToExpandedFst& fst) {
    ImplToFst<I, F>::operator=(fst);
    return *this;
  }
};

// The number of states: NumStates() of an expanded FST, else the states that
// a state iterator yields (which expands a lazily computed FST).
template <class Arc>
typename Arc::StateId CountStates(const Fst<Arc>& fst) {
  if (fst.Properties(kExpanded, false)) {
    return down_cast<const ExpandedFst<Arc>*>(&fst)->NumStates();
  }
  typename Arc::StateId nstates = 0;
  for (StateIterator<Fst<Arc>> siter(fst); !siter.Done(); siter.Next()) {
    ++nstates;
  }
  return nstates;
}

// Instantiated once, in fst.cc.
extern template class ExpandedFst<StdArc>;
extern template class ExpandedFst<LogArc>;
extern template class ExpandedFst<Log64Arc>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_EXPANDED_FST_H_
