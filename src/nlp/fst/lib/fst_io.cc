// The header protocol and Fst::WriteFile over the plain arc types.

#include "nlp/fst/lib/fst_io-inl.h"

namespace nlp_fst {

NLP_FST_FST_IO_INSTANCES(, StdArc)
NLP_FST_FST_IO_INSTANCES(, LogArc)
NLP_FST_FST_IO_INSTANCES(, Log64Arc)

}  // namespace nlp_fst
