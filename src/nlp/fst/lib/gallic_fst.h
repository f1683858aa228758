// FSTs over the arcs of the transducer algorithms: the reverse of StdArc, the
// left Gallic arc over StdArc and its reverse (vector FSTs that those
// algorithms build, edit and write), and the restricted Gallic arc (lazily
// computed FSTs of determinization, whose properties are computed).
//
// The instances are made once, in gallic_fst.cc and gallic_vector_fst.cc;
// include this header to use them. None of these FST types is registered or
// read from files.

#ifndef NLP_FST_LIB_GALLIC_FST_H_
#define NLP_FST_LIB_GALLIC_FST_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_arc.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/reverse_arc.h"
#include "nlp/fst/lib/scc_visitor.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {

using StdReverseArc = ReverseArc<StdArc>;
using LeftGallicArc = GallicArc<StdArc, kLeftString>;
using RestrictGallicArc = GallicArc<StdArc, kRestrictedString>;
using ReverseLeftGallicArc = ReverseArc<LeftGallicArc>;

using LeftGallicWeight = LeftGallicArc::Weight;
using RightGallicWeight = ReverseLeftGallicArc::Weight;
using RestrictGallicWeight = RestrictGallicArc::Weight;

// The interfaces and the implementation base over arc type A.
#define NLP_FST_FST_BASE_INSTANCES(PREFIX, A) \
  PREFIX template class StateIteratorBase<A>; \
  PREFIX template class ArcIteratorBase<A>;   \
  PREFIX template class FstImpl<A>;           \
  PREFIX template class Fst<A>;               \
  PREFIX template class ExpandedFst<A>;

// What the mutable FSTs over A add: the mutable interfaces and the property
// updates of arcs.
#define NLP_FST_MUTABLE_BASE_INSTANCES(PREFIX, A)                           \
  PREFIX template class MutableArcIteratorBase<A>;                          \
  PREFIX template class MutableFst<A>;                                      \
  PREFIX template uint64_t AddArcProperties(uint64_t, A::StateId, const A&, \
                                            const A*);

// Property computation over A.
#define NLP_FST_COMPUTE_PROPERTIES_INSTANCES(PREFIX, A)                        \
  PREFIX template uint64_t ComputeProperties(const Fst<A>&, uint64_t,          \
                                             uint64_t*, bool);                 \
  PREFIX template uint64_t TestProperties(const Fst<A>&, uint64_t, uint64_t*); \
  NLP_FST_SCC_VISITOR_INSTANCES(PREFIX, A)

NLP_FST_FST_BASE_INSTANCES(extern, StdReverseArc)
NLP_FST_FST_BASE_INSTANCES(extern, LeftGallicArc)
NLP_FST_FST_BASE_INSTANCES(extern, ReverseLeftGallicArc)
NLP_FST_FST_BASE_INSTANCES(extern, RestrictGallicArc)

NLP_FST_MUTABLE_BASE_INSTANCES(extern, StdReverseArc)
NLP_FST_MUTABLE_BASE_INSTANCES(extern, LeftGallicArc)
NLP_FST_MUTABLE_BASE_INSTANCES(extern, ReverseLeftGallicArc)

NLP_FST_COMPUTE_PROPERTIES_INSTANCES(extern, StdReverseArc)
NLP_FST_COMPUTE_PROPERTIES_INSTANCES(extern, LeftGallicArc)
NLP_FST_COMPUTE_PROPERTIES_INSTANCES(extern, ReverseLeftGallicArc)
NLP_FST_COMPUTE_PROPERTIES_INSTANCES(extern, RestrictGallicArc)

// The reverse tropical arc shares the tropical weight's rule with StdArc.
extern template uint64_t SetFinalProperties(uint64_t, LeftGallicWeight,
                                            LeftGallicWeight);
extern template uint64_t SetFinalProperties(uint64_t, RightGallicWeight,
                                            RightGallicWeight);

NLP_FST_VECTOR_FST_INSTANCES(extern, StdReverseArc)
NLP_FST_VECTOR_FST_INSTANCES(extern, LeftGallicArc)
NLP_FST_VECTOR_FST_INSTANCES(extern, ReverseLeftGallicArc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GALLIC_FST_H_
