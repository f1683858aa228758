// Arc sorting of tropical FSTs by input label.

#include "nlp/fst/lib/arc_sort.h"

namespace nlp_fst {

template class ArcSortMapper<StdArc, ILabelCompare<StdArc>>;
template void StateMap(MutableFst<StdArc>*,
                       ArcSortMapper<StdArc, ILabelCompare<StdArc>>*);

}  // namespace nlp_fst
