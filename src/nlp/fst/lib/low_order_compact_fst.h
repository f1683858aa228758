// The compact FST types of the low-order compactor (low_order_compactor.h) on
// tropical arcs:
//
//   "compact_low_order_1124"               over the default store
//   "compact_low_order_1124_shrunk_array"  over the shrunk-array store
//
// The classes are instantiated once, in low_order_compact_fst.cc; code that
// uses them includes only this header.

#ifndef NLP_FST_LIB_LOW_ORDER_COMPACT_FST_H_
#define NLP_FST_LIB_LOW_ORDER_COMPACT_FST_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compact_fst.h"
#include "nlp/fst/lib/default_compact_store.h"
#include "nlp/fst/lib/low_order_compactor.h"
#include "nlp/fst/lib/shrunk_array_fst_data.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

using StdLowOrderElement = StdLowOrderCompactor::Element;

using StdCompactLowOrderFst =
    CompactFst<StdArc, StdLowOrderCompactor, uint32_t,
               DefaultCompactStore<StdLowOrderElement, uint32_t>>;
using StdCompactLowOrderShrunkArrayFst =
    CompactFst<StdArc, StdLowOrderCompactor, uint32_t,
               ShrunkArrayFstData<StdLowOrderElement, uint32_t>>;

// The classes of the low-order compactor over the store S.
#define NLP_FST_LOW_ORDER_COMPACT_INSTANCES(PREFIX, S)                         \
  PREFIX template class CompactFstImpl<                                        \
      StdArc, LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>, \
      uint32_t,                                                                \
      S<LowOrderElement<uint8_t, uint8_t, uint16_t, uint32_t>, uint32_t>>;     \
  PREFIX template class CompactFst<                                            \
      StdArc, LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>, \
      uint32_t,                                                                \
      S<LowOrderElement<uint8_t, uint8_t, uint16_t, uint32_t>, uint32_t>>;     \
  PREFIX template class SortedMatcher<CompactFst<                              \
      StdArc, LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>, \
      uint32_t,                                                                \
      S<LowOrderElement<uint8_t, uint8_t, uint16_t, uint32_t>, uint32_t>>>;    \
  PREFIX template class S<                                                     \
      LowOrderElement<uint8_t, uint8_t, uint16_t, uint32_t>, uint32_t>;
NLP_FST_LOW_ORDER_COMPACT_INSTANCES(extern, DefaultCompactStore)
NLP_FST_LOW_ORDER_COMPACT_INSTANCES(extern, ShrunkArrayFstData)
extern template class ArcIterator<CompactFst<
    StdArc, LowOrderCompactor<StdArc, uint8_t, uint8_t, uint16_t, uint32_t>,
    uint32_t,
    ShrunkArrayFstData<LowOrderElement<uint8_t, uint8_t, uint16_t, uint32_t>,
                       uint32_t>>>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOW_ORDER_COMPACT_FST_H_
