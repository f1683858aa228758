// The state cache over the arc types of the lazy FSTs of the library.

#include "nlp/fst/lib/cache.h"

#include "nlp/fst/lib/cache-inl.h"

namespace nlp_fst {

NLP_FST_CACHE_INSTANCES(, StdArc)
NLP_FST_CACHE_INSTANCES(, LogArc)

}  // namespace nlp_fst
