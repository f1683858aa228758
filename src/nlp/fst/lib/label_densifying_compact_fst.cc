// The compact FST classes of the label-densifying compactor.

#include "nlp/fst/lib/label_densifying_compact_fst.h"

#include "nlp/fst/lib/compact_fst-inl.h"
#include "nlp/fst/lib/label_densifying_compactor-inl.h"
#include "nlp/fst/lib/shrunk_array_fst_data-inl.h"

namespace nlp_fst {

// Defines the compactor once for each of the five label-width pairs, all with uint16 weight and
// uint32 state fields.
template class LabelDensifyingCompactor<StdArc, uint32_t, uint32_t, uint16_t,
                                        uint32_t>;
template class LabelDensifyingCompactor<StdArc, uint16_t, uint16_t, uint16_t,
                                        uint32_t>;
template class LabelDensifyingCompactor<StdArc, uint16_t, uint8_t, uint16_t,
                                        uint32_t>;
template class LabelDensifyingCompactor<StdArc, uint8_t, uint16_t, uint16_t,
                                        uint32_t>;
template class LabelDensifyingCompactor<StdArc, uint8_t, uint8_t, uint16_t,
                                        uint32_t>;

// With an empty PREFIX, these expand into the explicit definitions of the implementation, FST,
// sorted matcher and arc iterator for both stores; the header expands the same macros with extern.
// The store lines leave out the uint8, uint8 pair.
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(, uint32_t, uint32_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(, uint16_t, uint16_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(, uint16_t, uint8_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(, uint8_t, uint16_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(, uint8_t, uint8_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(, uint32_t, uint32_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(, uint16_t, uint16_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(, uint16_t, uint8_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(, uint8_t, uint16_t)

}  // namespace nlp_fst
