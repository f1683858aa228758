// The state cache of lazily computed FSTs over the left and restricted
// Gallic arcs (cache.h), instantiated once in gallic_cache.cc.

#ifndef NLP_FST_LIB_GALLIC_CACHE_H_
#define NLP_FST_LIB_GALLIC_CACHE_H_

#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/gallic_fst.h"

namespace nlp_fst {

NLP_FST_CACHE_INSTANCES(extern, LeftGallicArc)
NLP_FST_CACHE_INSTANCES(extern, RestrictGallicArc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_GALLIC_CACHE_H_
