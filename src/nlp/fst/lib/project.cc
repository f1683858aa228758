// Projection of tropical FSTs.

#include "nlp/fst/lib/project.h"

namespace nlp_fst {

template void ArcMap(MutableFst<StdArc>*, ProjectMapper<StdArc>*);

}  // namespace nlp_fst
