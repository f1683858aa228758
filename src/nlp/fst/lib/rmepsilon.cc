// Epsilon removal on tropical FSTs.

#include "nlp/fst/lib/rmepsilon.h"

#include "nlp/fst/lib/rmepsilon-inl.h"

namespace nlp_fst {

template void RmEpsilon(MutableFst<StdArc>*, bool, TropicalWeight,
                        StdArc::StateId, float);

}  // namespace nlp_fst
