// The compact FST types of the five standard compactors (arc_compactors.h)
// over the default store, on tropical and log arcs:
//
//   "compact_string", "compact_weighted_string", "compact_acceptor",
//   "compact_unweighted", "compact_unweighted_acceptor".
//
// The classes are instantiated once, in compact_fst_std.cc and
// compact_fst_log.cc; code that uses them includes only this header.

#ifndef NLP_FST_LIB_STANDARD_COMPACT_FST_H_
#define NLP_FST_LIB_STANDARD_COMPACT_FST_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_compactors.h"
#include "nlp/fst/lib/compact_fst.h"
#include "nlp/fst/lib/default_compact_store.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

template <class A>
using CompactStringFst = CompactFst<A, StringCompactor<A>, uint32_t>;
template <class A>
using CompactWeightedStringFst =
    CompactFst<A, WeightedStringCompactor<A>, uint32_t>;
template <class A>
using CompactAcceptorFst = CompactFst<A, AcceptorCompactor<A>, uint32_t>;
template <class A>
using CompactUnweightedFst = CompactFst<A, UnweightedCompactor<A>, uint32_t>;
template <class A>
using CompactUnweightedAcceptorFst =
    CompactFst<A, UnweightedAcceptorCompactor<A>, uint32_t>;

using StdCompactStringFst = CompactStringFst<StdArc>;
using StdCompactWeightedStringFst = CompactWeightedStringFst<StdArc>;
using StdCompactAcceptorFst = CompactAcceptorFst<StdArc>;
using StdCompactUnweightedFst = CompactUnweightedFst<StdArc>;
using StdCompactUnweightedAcceptorFst = CompactUnweightedAcceptorFst<StdArc>;

// The classes of one compactor template C on arc type A.
#define NLP_FST_STANDARD_COMPACT_INSTANCES(PREFIX, A, C)                \
  PREFIX template class CompactFstImpl<                                 \
      A, C<A>, uint32_t, DefaultCompactStore<C<A>::Element, uint32_t>>; \
  PREFIX template class CompactFst<                                     \
      A, C<A>, uint32_t, DefaultCompactStore<C<A>::Element, uint32_t>>; \
  PREFIX template class SortedMatcher<CompactFst<                       \
      A, C<A>, uint32_t, DefaultCompactStore<C<A>::Element, uint32_t>>>;
// The stores of the elements that hold a weight, one per arc type.
#define NLP_FST_WEIGHTED_COMPACT_STORE_INSTANCES(PREFIX, A)                \
  PREFIX template class DefaultCompactStore<                               \
      WeightedStringCompactor<A>::Element, uint32_t>;                      \
  PREFIX template class DefaultCompactStore<AcceptorCompactor<A>::Element, \
                                            uint32_t>;
// The stores of the elements without a weight, shared by both arc types.
#define NLP_FST_UNWEIGHTED_COMPACT_STORE_INSTANCES(PREFIX)               \
  PREFIX template class DefaultCompactStore<int32_t, uint32_t>;          \
  PREFIX template class DefaultCompactStore<std::pair<int32_t, int32_t>, \
                                            uint32_t>;                   \
  PREFIX template class DefaultCompactStore<                             \
      std::pair<std::pair<int32_t, int32_t>, int32_t>, uint32_t>;
#define NLP_FST_STANDARD_COMPACT_ARC_INSTANCES(PREFIX, A)                    \
  NLP_FST_STANDARD_COMPACT_INSTANCES(PREFIX, A, StringCompactor)             \
  NLP_FST_STANDARD_COMPACT_INSTANCES(PREFIX, A, WeightedStringCompactor)     \
  NLP_FST_STANDARD_COMPACT_INSTANCES(PREFIX, A, AcceptorCompactor)           \
  NLP_FST_STANDARD_COMPACT_INSTANCES(PREFIX, A, UnweightedCompactor)         \
  NLP_FST_STANDARD_COMPACT_INSTANCES(PREFIX, A, UnweightedAcceptorCompactor) \
  NLP_FST_WEIGHTED_COMPACT_STORE_INSTANCES(PREFIX, A)

NLP_FST_STANDARD_COMPACT_ARC_INSTANCES(extern, StdArc)
NLP_FST_STANDARD_COMPACT_ARC_INSTANCES(extern, LogArc)
NLP_FST_UNWEIGHTED_COMPACT_STORE_INSTANCES(extern)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STANDARD_COMPACT_FST_H_
