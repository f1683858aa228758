// The compact FST classes of the low-order compactor.

#include "nlp/fst/lib/low_order_compact_fst.h"

#include "nlp/fst/lib/compact_fst-inl.h"
#include "nlp/fst/lib/low_order_compactor-inl.h"
#include "nlp/fst/lib/shrunk_array_fst_data-inl.h"

namespace nlp_fst {

// Explicit instantiation of the single compactor instance that the header declares extern.
template class LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>;
// With an empty prefix the macro defines the impl, FST, sorted matcher and store classes for each
// of the two stores; only the shrunk-array FST gets its arc iterator defined here.
NLP_FST_LOW_ORDER_COMPACT_INSTANCES(, DefaultCompactStore)
NLP_FST_LOW_ORDER_COMPACT_INSTANCES(, ShrunkArrayFstData)
template class ArcIterator<CompactFst<
    StdArc, LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>,
    uint32_t,
    ShrunkArrayFstData<LowOrderElement<uint8_t, uint8_t, uint16_t, uint32_t>,
                       uint32_t>>>;

}  // namespace nlp_fst
