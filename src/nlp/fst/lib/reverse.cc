// The reversal of tropical and left Gallic FSTs.

#include "nlp/fst/lib/reverse.h"

#include "nlp/fst/lib/reverse-inl.h"

namespace nlp_fst {

template void Reverse(const Fst<StdArc>&, MutableFst<StdReverseArc>*);
template void Reverse(const Fst<LeftGallicArc>&,
                      MutableFst<ReverseLeftGallicArc>*);

}  // namespace nlp_fst
