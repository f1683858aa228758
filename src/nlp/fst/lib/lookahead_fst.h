// The ten look-ahead grammar FST types: a label-densifying shrunk-array
// compact FST (label_densifying_compact_fst.h) with label reachability data
// for its input ("..._ilabel_lookahead") or output ("..._olabel_lookahead")
// labels, whose matcher looks ahead on that side:
//
//   "compact_low_order_label_densifying_D_shrunk_array_ilabel_lookahead"
//   "compact_low_order_label_densifying_D_shrunk_array_olabel_lookahead"
//
// for D in 4424, 2224, 2124, 1224, 1124. The data's file width is the label
// width of the looked-ahead side. Built from any FST by
// ConvertToLookAheadFst (lookahead_fst_register.cc), which relabels that
// side to the reachability indices; read through the registry.

#ifndef NLP_FST_LIB_LOOKAHEAD_FST_H_
#define NLP_FST_LIB_LOOKAHEAD_FST_H_

#include <cstdint>
#include <string>

#include "nlp/fst/lib/add_on.h"
#include "nlp/fst/lib/label_densifying_compact_fst.h"
#include "nlp/fst/lib/label_lookahead_matcher.h"
#include "nlp/fst/lib/lookahead_matcher.h"
#include "nlp/fst/lib/matcher_fst.h"

namespace nlp_fst {

// The type name: the wrapped type's name and "_ilabel_lookahead" or
// "_olabel_lookahead".
template <class IL, class OL, bool kInput>
struct LookAheadFstName {
  static const std::string& Name();
};

template <class IL, class OL, bool kInput>
using StdLookAheadFst =
    MatcherFst<StdLabelDensifyingShrunkArrayFst<IL, OL>,
               LabelLookAheadMatcher<StdLabelDensifyingShrunkArrayFst<IL, OL>,
                                     kInput ? kInputLookAheadMatcherFlags
                                            : kOutputLookAheadMatcherFlags>,
               LookAheadFstName<IL, OL, kInput>,
               typename std::conditional<kInput, IL, OL>::type>;

template <class IL, class OL>
using StdILabelLookAheadFst = StdLookAheadFst<IL, OL, true>;
template <class IL, class OL>
using StdOLabelLookAheadFst = StdLookAheadFst<IL, OL, false>;

#define NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, IL, OL, IN, A)              \
  PREFIX template struct LookAheadFstName<IL, OL, IN>;                  \
  PREFIX template class LabelLookAheadMatcher<                          \
      StdLabelDensifyingShrunkArrayFst<IL, OL>,                         \
      IN ? kInputLookAheadMatcherFlags : kOutputLookAheadMatcherFlags>; \
  PREFIX template class MatcherFst<                                     \
      StdLabelDensifyingShrunkArrayFst<IL, OL>,                         \
      LabelLookAheadMatcher<StdLabelDensifyingShrunkArrayFst<IL, OL>,   \
                            IN ? kInputLookAheadMatcherFlags            \
                               : kOutputLookAheadMatcherFlags>,         \
      LookAheadFstName<IL, OL, IN>, A>;

#define NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, IL, OL, A) \
  PREFIX template class AddOnImpl<StdLabelDensifyingShrunkArrayFst<IL, OL>, A>;

#define NLP_FST_ALL_LOOKAHEAD_INSTANCES(PREFIX)                            \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint32_t, uint32_t, uint32_t) \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint16_t, uint16_t, uint16_t) \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint16_t, uint8_t, uint16_t)  \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint16_t, uint8_t, uint8_t)   \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint8_t, uint16_t, uint8_t)   \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint8_t, uint16_t, uint16_t)  \
  NLP_FST_LOOKAHEAD_ADD_ON_INSTANCES(PREFIX, uint8_t, uint8_t, uint8_t)    \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint32_t, uint32_t, true, uint32_t)  \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint32_t, uint32_t, false, uint32_t) \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint16_t, uint16_t, true, uint16_t)  \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint16_t, uint16_t, false, uint16_t) \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint16_t, uint8_t, true, uint16_t)   \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint16_t, uint8_t, false, uint8_t)   \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint8_t, uint16_t, true, uint8_t)    \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint8_t, uint16_t, false, uint16_t)  \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint8_t, uint8_t, true, uint8_t)     \
  NLP_FST_LOOKAHEAD_INSTANCES(PREFIX, uint8_t, uint8_t, false, uint8_t)

NLP_FST_ALL_LOOKAHEAD_INSTANCES(extern)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_LOOKAHEAD_FST_H_
