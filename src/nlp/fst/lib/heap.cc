// The heaps of the shortest-first queues and of pruning.

#include "nlp/fst/lib/heap.h"

#include "nlp/fst/lib/heap-inl.h"

namespace nlp_fst {

template class Heap<int, StateWeightCompare<int, NaturalLess<TropicalWeight>>,
                    false>;
template class Heap<int, PruneCompare<int, TropicalWeight>, false>;

}  // namespace nlp_fst
