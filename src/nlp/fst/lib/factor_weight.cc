// Factoring of left and restricted Gallic weights.

#include "nlp/fst/lib/factor_weight.h"

#include "nlp/fst/lib/factor_weight-inl.h"

namespace nlp_fst {

NLP_FST_FACTOR_WEIGHT_INSTANCES(, LeftGallicArc, LeftGallicFactor)
NLP_FST_FACTOR_WEIGHT_INSTANCES(, RestrictGallicArc, RestrictGallicFactor)

}  // namespace nlp_fst
