// Iterative depth-first visitation of an FST.
//
// DfsVisit reports every state and every arc that its filter admits to a
// visitor, which implements:
//
//   void InitVisit(const Fst<Arc>& fst);         // Once, first.
//   bool InitState(StateId s, StateId root);     // s reached for the first
//   time. bool ArcToUnvisited(StateId s, const Arc&);  // A tree arc. bool
//   ArcToOpen(StateId s, const Arc&);       // A back arc (closes a cycle).
//   bool ArcToFinished(StateId s, const Arc&);   // A forward or cross arc.
//   void FinishState(StateId s, StateId parent, const Arc* arc);
//   void FinishVisit();                          // Once, last.
//
// The bools are continue flags: false makes the visit finish the states still
// on its stack and start no further tree. Trees start at the start state,
// then at the lowest-numbered state not yet visited. The visitors of the
// library are SccVisitor (scc_visitor.h) and TopOrderVisitor
// (top_order_visitor.h); their instances are declared there.

#ifndef NLP_FST_LIB_DFS_VISIT_H_
#define NLP_FST_LIB_DFS_VISIT_H_

#include "nlp/fst/lib/fst.h"

namespace nlp_fst {

// Admits every arc.
template <class Arc>
struct AnyArcFilter {
  bool operator()(const Arc& arc) const {
    (void)arc;
    return true;
  }
};

// Admits the arcs whose input and output labels are both epsilon.
template <class Arc>
struct EpsilonArcFilter {
  bool operator()(const Arc& arc) const {
    return arc.ilabel == 0 && arc.olabel == 0;
  }
};

// Visits fst depth first. With reachable_only, only the tree rooted at the
// start state is visited. An FST without a start state is a visit of nothing
// (InitVisit and FinishVisit only).
template <class Arc, class Visitor, class ArcFilter>
void DfsVisit(const Fst<Arc>& fst, Visitor* visitor, ArcFilter filter,
              bool reachable_only = false);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DFS_VISIT_H_
