// Vector FSTs over the reverse tropical arc, the left Gallic arc and its
// reverse. Their writer is in gallic_vector_fst_io.cc; there is no reader:
// these FSTs live within one algorithm call.

#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/vector_fst-inl.h"

namespace nlp_fst {

NLP_FST_VECTOR_FST_INSTANCES(, StdReverseArc)
NLP_FST_VECTOR_FST_INSTANCES(, LeftGallicArc)
NLP_FST_VECTOR_FST_INSTANCES(, ReverseLeftGallicArc)

}  // namespace nlp_fst
