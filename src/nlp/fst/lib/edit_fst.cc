// Edit FSTs over the plain arc types.

#include "nlp/fst/lib/edit_fst.h"

#include "nlp/fst/lib/edit_fst-inl.h"

namespace nlp_fst {

NLP_FST_EDIT_FST_INSTANCES(, StdArc)
NLP_FST_EDIT_FST_INSTANCES(, LogArc)
NLP_FST_EDIT_FST_INSTANCES(, Log64Arc)

}  // namespace nlp_fst
