// The mapped FSTs between tropical and restricted Gallic arcs.

#include "nlp/fst/lib/arc_map_fst.h"

#include "nlp/fst/lib/arc_map_fst-inl.h"

namespace nlp_fst {

NLP_FST_ARC_MAP_FST_INSTANCES(, StdArc, RestrictGallicArc,
                              ToRestrictGallicMapper)
NLP_FST_ARC_MAP_FST_INSTANCES(, RestrictGallicArc, StdArc,
                              FromRestrictGallicMapper)

}  // namespace nlp_fst
