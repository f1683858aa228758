// State merging of minimization: an order on states that puts equivalent
// states together, and the collapse of every class of a partition into one
// state.
//
//   Partition<int> partition;  // Every state in a class.
//   MergeStates(partition, &fst);

#ifndef NLP_FST_LIB_STATE_MERGE_H_
#define NLP_FST_LIB_STATE_MERGE_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/partition.h"

namespace nlp_fst {

// A strict weak order on states, as the order of a std::map from states to
// classes. Flags: kCompareFinal compares the hashes of the final weights
// (as 32-bit patterns: a tropical +0 and -0 differ), kCompareNumArcs the
// numbers of arcs, kCompareArcs (with kCompareNumArcs only) the arcs in
// order by input label, then by the class of their next states. Output
// labels and arc weights are never compared.
template <class Arc>
class StateComparator {
 public:
  using StateId = typename Arc::StateId;

  static constexpr uint32_t kCompareFinal = 1;
  static constexpr uint32_t kCompareNumArcs = 2;
  static constexpr uint32_t kCompareArcs = 4;
  static constexpr uint32_t kCompareAll = 7;

  StateComparator(const Fst<Arc>& fst, const Partition<StateId>& partition,
                  uint32_t flags = kCompareAll)
      : fst_(fst), partition_(partition), flags_(flags) {}

  // Whether x comes before y.
  bool operator()(StateId x, StateId y) const;

 private:
  const Fst<Arc>& fst_;
  const Partition<StateId>& partition_;
  uint32_t flags_;
};

// Redirects every arc to the first member (the head) of its target's class,
// moves each class's arcs onto its head (duplicates stay), moves the start
// to its class's head and trims the other states with Connect. Each head
// keeps its own final weight. The partition must hold every state of fst in
// a non-empty class. Without a start state the arcs are merged and nothing
// is trimmed.
template <class Arc>
void MergeStates(const Partition<typename Arc::StateId>& partition,
                 MutableFst<Arc>* fst);

// Instantiated once, in state_merge.cc.
extern template class StateComparator<StdArc>;
extern template class StateComparator<LeftGallicArc>;
extern template void MergeStates(const Partition<int>&, MutableFst<StdArc>*);
extern template void MergeStates(const Partition<int>&,
                                 MutableFst<LeftGallicArc>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STATE_MERGE_H_
