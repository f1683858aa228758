// The compact FST types of the label-densifying compactor
// (label_densifying_compactor.h) on tropical arcs, ten in all: for each pair
// of label widths (IL, OL) among (uint32, uint32), (uint16, uint16),
// (uint16, uint8), (uint8, uint16) and (uint8, uint8), whose byte widths
// with those of the weight and state fields make the digits D (4424, 2224,
// 2124, 1224, 1124):
//
//   "compact_low_order_label_densifying_D_shrunk_array"  shrunk-array store
//   "compact_low_order_label_densifying_D"               default store
//
// A file holds the FST header and symbol tables, the compactor's label
// tables and the store's body. The voice data's look-ahead grammars wrap the
// shrunk-array types. The classes, their sorted matchers and their direct
// arc iterators are instantiated once, in label_densifying_compact_fst.cc;
// code that uses them includes only this header.

#ifndef NLP_FST_LIB_LABEL_DENSIFYING_COMPACT_FST_H_
#define NLP_FST_LIB_LABEL_DENSIFYING_COMPACT_FST_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compact_fst.h"
#include "nlp/fst/lib/default_compact_store.h"
#include "nlp/fst/lib/label_densifying_compactor.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/low_order_compactor.h"
#include "nlp/fst/lib/shrunk_array_fst_data.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

template <class IL, class OL>
using StdLabelDensifyingElement = LowOrderElement<IL, OL, uint16_t, uint32_t>;

template <class IL, class OL>
using StdLabelDensifyingShrunkArrayFst =
    CompactFst<StdArc, StdLabelDensifyingCompactor<IL, OL>, uint32_t,
               ShrunkArrayFstData<StdLabelDensifyingElement<IL, OL>, uint32_t>>;

template <class IL, class OL>
using StdLabelDensifyingFst = CompactFst<
    StdArc, StdLabelDensifyingCompactor<IL, OL>, uint32_t,
    DefaultCompactStore<StdLabelDensifyingElement<IL, OL>, uint32_t>>;

// The classes of the label-densifying compactor of widths (IL, OL) over the
// store S.
#define NLP_FST_LABEL_DENSIFYING_FST_INSTANCES(PREFIX, IL, OL, S)           \
  PREFIX template class CompactFstImpl<                                     \
      StdArc, LabelDensifyingCompactor<StdArc, IL, OL, uint16_t, uint32_t>, \
      uint32_t, S<LowOrderElement<IL, OL, uint16_t, uint32_t>, uint32_t>>;  \
  PREFIX template class CompactFst<                                         \
      StdArc, LabelDensifyingCompactor<StdArc, IL, OL, uint16_t, uint32_t>, \
      uint32_t, S<LowOrderElement<IL, OL, uint16_t, uint32_t>, uint32_t>>;  \
  PREFIX template class SortedMatcher<CompactFst<                           \
      StdArc, LabelDensifyingCompactor<StdArc, IL, OL, uint16_t, uint32_t>, \
      uint32_t, S<LowOrderElement<IL, OL, uint16_t, uint32_t>, uint32_t>>>; \
  PREFIX template class ArcIterator<CompactFst<                             \
      StdArc, LabelDensifyingCompactor<StdArc, IL, OL, uint16_t, uint32_t>, \
      uint32_t, S<LowOrderElement<IL, OL, uint16_t, uint32_t>, uint32_t>>>;

// Both stores of the widths (IL, OL); the stores of the one-byte labels are
// the low-order compactor's (low_order_compact_fst.h).
#define NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(PREFIX, IL, OL) \
  PREFIX template class DefaultCompactStore<                     \
      LowOrderElement<IL, OL, uint16_t, uint32_t>, uint32_t>;    \
  PREFIX template class ShrunkArrayFstData<                      \
      LowOrderElement<IL, OL, uint16_t, uint32_t>, uint32_t>;

#define NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(PREFIX, IL, OL)              \
  NLP_FST_LABEL_DENSIFYING_FST_INSTANCES(PREFIX, IL, OL, DefaultCompactStore) \
  NLP_FST_LABEL_DENSIFYING_FST_INSTANCES(PREFIX, IL, OL, ShrunkArrayFstData)

NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(extern, uint32_t, uint32_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(extern, uint16_t, uint16_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(extern, uint16_t, uint8_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(extern, uint8_t, uint16_t)
NLP_FST_LABEL_DENSIFYING_WIDTH_INSTANCES(extern, uint8_t, uint8_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(extern, uint32_t, uint32_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(extern, uint16_t, uint16_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(extern, uint16_t, uint8_t)
NLP_FST_LABEL_DENSIFYING_STORE_INSTANCES(extern, uint8_t, uint16_t)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LABEL_DENSIFYING_COMPACT_FST_H_
