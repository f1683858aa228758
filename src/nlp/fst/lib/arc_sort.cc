// Arc sorting of tropical FSTs by input or output label.

#include "nlp/fst/lib/arc_sort.h"

namespace nlp_fst {

template class ArcSortMapper<StdArc, ILabelCompare<StdArc>>;
template void StateMap(MutableFst<StdArc>*,
                       ArcSortMapper<StdArc, ILabelCompare<StdArc>>*);
template class ArcSortMapper<StdArc, OLabelCompare<StdArc>>;
template void StateMap(MutableFst<StdArc>*,
                       ArcSortMapper<StdArc, OLabelCompare<StdArc>>*);

}  // namespace nlp_fst
