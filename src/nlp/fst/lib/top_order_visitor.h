// The topological-order visitor of DfsVisit: tells whether an FST is acyclic
// and, if so, gives every state its position in a topological order.
//
//   std::vector<StdArc::StateId> order;
//   bool acyclic = false;
//   TopOrderVisitor<StdArc> visitor(&order, &acyclic);
//   DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
//   // When acyclic, order[s] is the position of state s.

#ifndef NLP_FST_LIB_TOP_ORDER_VISITOR_H_
#define NLP_FST_LIB_TOP_ORDER_VISITOR_H_

#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/fst.h"

namespace nlp_fst {

template <class Arc>
class TopOrderVisitor {
 public:
  using StateId = typename Arc::StateId;

  // On a cycle the order vector keeps what it held before.
  TopOrderVisitor(std::vector<StateId>* order, bool* acyclic)
      : order_(order), acyclic_(acyclic) {}

  TopOrderVisitor(const TopOrderVisitor&) = delete;
  TopOrderVisitor& operator=(const TopOrderVisitor&) = delete;

  void InitVisit(const Fst<Arc>& fst) {
    (void)fst;
    finish_.clear();
    *acyclic_ = true;
  }
  bool InitState(StateId s, StateId root) {
    (void)s;
    (void)root;
    return true;
  }
  bool ArcToUnvisited(StateId s, const Arc& arc) {
    (void)s;
    (void)arc;
    return true;
  }
  // A cycle: the FST has no topological order, and the visit ends.
  bool ArcToOpen(StateId s, const Arc& arc) {
    (void)s;
    (void)arc;
    *acyclic_ = false;
    return false;
  }
  bool ArcToFinished(StateId s, const Arc& arc) {
    (void)s;
    (void)arc;
    return true;
  }
  void FinishState(StateId s, StateId parent, const Arc* arc) {
    (void)parent;
    (void)arc;
    finish_.push_back(s);
  }
  // The state finished last gets position 0.
  void FinishVisit();

 private:
  std::vector<StateId>* order_;
  bool* acyclic_;
  std::vector<StateId> finish_;
};

// The instances the system uses, made in dfs_visit.cc.
extern template class TopOrderVisitor<StdArc>;
extern template void DfsVisit(const Fst<StdArc>&, TopOrderVisitor<StdArc>*,
                              AnyArcFilter<StdArc>, bool);
extern template void DfsVisit(const Fst<StdArc>&, TopOrderVisitor<StdArc>*,
                              EpsilonArcFilter<StdArc>, bool);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_TOP_ORDER_VISITOR_H_
