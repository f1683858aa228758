/*
 * Instantiates StateSort for the tropical arc once, behind the header's extern declaration.
 */
#include "nlp/fst/lib/state_sort.h"

#include "nlp/fst/lib/state_sort-inl.h"

namespace nlp_fst {

template void StateSort(MutableFst<StdArc>*,
                        const std::vector<StdArc::StateId>&);

}  // namespace nlp_fst
