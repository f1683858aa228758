// The interfaces, property computation and depth-first visits over the
// reverse and Gallic arcs.

#include "nlp/fst/lib/gallic_fst.h"

#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/properties-inl.h"
#include "nlp/fst/lib/scc_visitor-inl.h"

namespace nlp_fst {

// The empty prefix makes each macro expand to explicit instantiation definitions, which match the
// extern declarations in gallic_fst.h. The restricted Gallic arc gets the base and property
// instances but no mutable ones, as in the header's list.
NLP_FST_FST_BASE_INSTANCES(, StdReverseArc)
NLP_FST_FST_BASE_INSTANCES(, LeftGallicArc)
NLP_FST_FST_BASE_INSTANCES(, ReverseLeftGallicArc)
NLP_FST_FST_BASE_INSTANCES(, RestrictGallicArc)

NLP_FST_MUTABLE_BASE_INSTANCES(, StdReverseArc)
NLP_FST_MUTABLE_BASE_INSTANCES(, LeftGallicArc)
NLP_FST_MUTABLE_BASE_INSTANCES(, ReverseLeftGallicArc)

NLP_FST_COMPUTE_PROPERTIES_INSTANCES(, StdReverseArc)
NLP_FST_COMPUTE_PROPERTIES_INSTANCES(, LeftGallicArc)
NLP_FST_COMPUTE_PROPERTIES_INSTANCES(, ReverseLeftGallicArc)
NLP_FST_COMPUTE_PROPERTIES_INSTANCES(, RestrictGallicArc)

template uint64_t SetFinalProperties(uint64_t, LeftGallicWeight,
                                     LeftGallicWeight);
// These define the two extern SetFinalProperties declarations of the header. The right Gallic
// weight here is the weight of the reverse left Gallic arc.
template uint64_t SetFinalProperties(uint64_t, RightGallicWeight,
                                     RightGallicWeight);

}  // namespace nlp_fst
