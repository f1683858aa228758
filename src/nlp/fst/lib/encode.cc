// Encoding of tropical and left Gallic arcs.

#include "nlp/fst/lib/encode.h"

#include "nlp/fst/lib/encode-inl.h"

namespace nlp_fst {

template class EncodeTable<StdArc>;
template class EncodeTable<LeftGallicArc>;
template class EncodeMapper<StdArc>;
template class EncodeMapper<LeftGallicArc>;
template void ArcMap(MutableFst<StdArc>*, EncodeMapper<StdArc>*);
template void ArcMap(MutableFst<LeftGallicArc>*, EncodeMapper<LeftGallicArc>*);

}  // namespace nlp_fst
