// The compact FST classes of the standard compactors on tropical arcs, and
// the stores of the unweighted elements, which log arcs share.

#include "nlp/fst/lib/compact_fst-inl.h"
#include "nlp/fst/lib/standard_compact_fst.h"

namespace nlp_fst {

NLP_FST_STANDARD_COMPACT_ARC_INSTANCES(, StdArc)
NLP_FST_UNWEIGHTED_COMPACT_STORE_INSTANCES()

}  // namespace nlp_fst
