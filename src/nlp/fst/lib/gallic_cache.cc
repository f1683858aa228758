// The state cache over the left and restricted Gallic arcs.

#include "nlp/fst/lib/gallic_cache.h"

#include "nlp/fst/lib/cache-inl.h"

namespace nlp_fst {

NLP_FST_CACHE_INSTANCES(, LeftGallicArc)
NLP_FST_CACHE_INSTANCES(, RestrictGallicArc)

}  // namespace nlp_fst
