// The compact FST classes of the standard compactors on log arcs.

#include "nlp/fst/lib/compact_fst-inl.h"
#include "nlp/fst/lib/standard_compact_fst.h"

namespace nlp_fst {

NLP_FST_STANDARD_COMPACT_ARC_INSTANCES(, LogArc)

}  // namespace nlp_fst
