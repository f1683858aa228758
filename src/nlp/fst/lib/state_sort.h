// Renumbering the states of a mutable FST.
//
//   std::vector<StdArc::StateId> order;
//   bool acyclic;
//   TopOrderVisitor<StdArc> visitor(&order, &acyclic);
//   DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
//   if (acyclic) StateSort(&fst, order);

#ifndef NLP_FST_LIB_STATE_SORT_H_
#define NLP_FST_LIB_STATE_SORT_H_

#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

// Gives state s the new number order[s], keeping arcs (in their order),
// final weights and the start state. An order whose length is not the number
// of states is an FST error ("StateSort: bad order vector size: "): the FST
// keeps its states and gets the error property. order must be a permutation.
template <class Arc>
void StateSort(MutableFst<Arc>* fst,
               const std::vector<typename Arc::StateId>& order);

// Instantiated once, in state_sort.cc.
extern template void StateSort(MutableFst<StdArc>*,
                               const std::vector<StdArc::StateId>&);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_STATE_SORT_H_
