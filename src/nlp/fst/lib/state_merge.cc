// State merging over the tropical arc (acceptor minimization) and the left
// Gallic arc (transducer minimization).

#include "nlp/fst/lib/state_merge.h"

#include "nlp/fst/lib/state_merge-inl.h"

namespace nlp_fst {

template class StateComparator<StdArc>;
template class StateComparator<LeftGallicArc>;
template void MergeStates(const Partition<int>&, MutableFst<StdArc>*);
template void MergeStates(const Partition<int>&, MutableFst<LeftGallicArc>*);

}  // namespace nlp_fst
