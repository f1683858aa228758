// Reweighting of tropical and left Gallic FSTs, and pushing of the latter.

#include "nlp/fst/lib/push.h"

#include "nlp/fst/lib/push-inl.h"

namespace nlp_fst {

template void Reweight(MutableFst<StdArc>*, const std::vector<TropicalWeight>&,
                       ReweightType);
template void Reweight(MutableFst<LeftGallicArc>*,
                       const std::vector<LeftGallicWeight>&, ReweightType);
template void Push(MutableFst<LeftGallicArc>*, ReweightType, float, bool);

}  // namespace nlp_fst
