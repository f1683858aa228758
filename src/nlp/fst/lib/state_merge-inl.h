// Template bodies of state_merge.h.

#ifndef NLP_FST_LIB_STATE_MERGE_INL_H_
#define NLP_FST_LIB_STATE_MERGE_INL_H_

#include <cstdint>
#include <vector>

#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/state_merge.h"

namespace nlp_fst {

// An order with every flag set puts states that differ in final hash, arc count, input labels or
// target classes apart, and ties the rest.
template <class Arc>
bool StateComparator<Arc>::operator()(StateId x, StateId y) const {
  if (flags_ & kCompareFinal) {
    // Weights are ordered by hash alone, so two different final weights with equal hashes tie
    // here.
    const uint32_t hx = static_cast<uint32_t>(fst_.Final(x).Hash());
    const uint32_t hy = static_cast<uint32_t>(fst_.Final(y).Hash());
    if (hx != hy) return hx < hy;
  }
  // Without kCompareNumArcs the arcs are never read, even when kCompareArcs is set: under flags 4
  // or 5, states 1 and 3 of the test tie although their labels differ.
  if (!(flags_ & kCompareNumArcs)) return false;
  const size_t nx = fst_.NumArcs(x);
  const size_t ny = fst_.NumArcs(y);
  if (nx != ny) return nx < ny;
  if (!(flags_ & kCompareArcs)) return false;
  ArcIterator<Fst<Arc>> xiter(fst_, x);
  ArcIterator<Fst<Arc>> yiter(fst_, y);
  // The counts are equal by now, so both iterators end together; arcs are compared position by
  // position, so the same arcs stored in another order do not tie.
  for (; !xiter.Done() && !yiter.Done(); xiter.Next(), yiter.Next()) {
    const Arc& a = xiter.Value();
    const Arc& b = yiter.Value();
    if (a.ilabel != b.ilabel) return a.ilabel < b.ilabel;
    // Targets are compared by class, so arcs into different members of one class tie.
    const StateId cx = partition_.ClassId(a.nextstate);
    const StateId cy = partition_.ClassId(b.nextstate);
    if (cx != cy) return cx < cy;
  }
  return false;
}

template <class Arc>
void MergeStates(const Partition<typename Arc::StateId>& partition,
                 MutableFst<Arc>* fst) {
  using StateId = typename Arc::StateId;
  // head[c] is read through Head(c)->id, so every class needs a member.
  std::vector<StateId> head(partition.NumClasses());
  for (StateId c = 0; c < partition.NumClasses(); ++c) {
    head[c] = partition.Head(c)->id;
  }
  for (StateId c = 0; c < partition.NumClasses(); ++c) {
    // The head is first in its list, so its arcs are rewritten in place before other members
    // append theirs.
    for (auto* e = partition.Head(c); e != nullptr; e = e->next) {
      const StateId s = e->id;
      for (MutableArcIterator<MutableFst<Arc>> aiter(fst, s); !aiter.Done();
           aiter.Next()) {
        Arc arc = aiter.Value();
        // An arc into state 2 of the class [1, 2] now goes to 1.
        arc.nextstate = head[partition.ClassId(arc.nextstate)];
        if (s == head[c]) {
          aiter.SetValue(arc);
        } else {
          // The member keeps its own arcs, but once no arc or start points at it Connect removes
          // it.
          fst->AddArc(head[c], arc);
        }
      }
    }
  }
  // Without a start state (which the minimizers never pass) there is none
  // to move, and Connect leaves the states as they are.
  if (fst->Start() != kNoStateId) {
    fst->SetStart(head[partition.ClassId(fst->Start())]);
  }
  Connect(fst);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STATE_MERGE_INL_H_
