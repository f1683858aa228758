// Trimming of tropical FSTs and of the left Gallic FSTs of transducer
// minimization.

#include "nlp/fst/lib/connect.h"

#include "nlp/fst/lib/connect-inl.h"

namespace nlp_fst {

template void Connect(MutableFst<StdArc>*);
template void Connect(MutableFst<LeftGallicArc>*);

}  // namespace nlp_fst
