// Pruning of tropical FSTs.

#include "nlp/fst/lib/prune.h"

#include "nlp/fst/lib/prune-inl.h"

namespace nlp_fst {

template void Prune(MutableFst<StdArc>*,
                    const PruneOptions<StdArc, AnyArcFilter<StdArc>>&);

}  // namespace nlp_fst
