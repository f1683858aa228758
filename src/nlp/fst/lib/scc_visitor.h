// The strongly-connected-component visitor of DfsVisit.
//
// In one depth-first pass it numbers the strongly connected components in
// topological order (every arc leads to a component with the same or a
// higher number), finds which states are accessible (reachable from the
// start state) and coaccessible (able to reach a final state), and settles
// the cycle, accessibility and coaccessibility bits (kDfsProperties) of a
// property word. No other bit of the word is touched.
//
//   std::vector<StdArc::StateId> scc;
//   std::vector<bool> access, coaccess;
//   uint64_t props = 0;
//   SccVisitor<StdArc> visitor(&scc, &access, &coaccess, &props);
//   DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());

#ifndef NLP_FST_LIB_SCC_VISITOR_H_
#define NLP_FST_LIB_SCC_VISITOR_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/fst.h"

namespace nlp_fst {

template <class Arc>
class SccVisitor {
 public:
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  // Any of the three vectors may be null. props must not be.
  SccVisitor(std::vector<StateId>* scc, std::vector<bool>* access,
             std::vector<bool>* coaccess, uint64_t* props)
      : scc_(scc), access_(access), coaccess_(coaccess), props_(props) {}
  explicit SccVisitor(uint64_t* props)
      : SccVisitor(nullptr, nullptr, nullptr, props) {}

  SccVisitor(const SccVisitor&) = delete;
  SccVisitor& operator=(const SccVisitor&) = delete;

  void InitVisit(const Fst<Arc>& fst);
  bool InitState(StateId s, StateId root);
  bool ArcToUnvisited(StateId s, const Arc& arc) {
    (void)s;
    (void)arc;
    return true;
  }
  bool ArcToOpen(StateId s, const Arc& arc);
  bool ArcToFinished(StateId s, const Arc& arc);
  void FinishState(StateId s, StateId parent, const Arc* arc);
  void FinishVisit();

 private:
  std::vector<StateId>* scc_;    // Component number per state, or null.
  std::vector<bool>* access_;    // Accessibility per state, or null.
  std::vector<bool>* coaccess_;  // The caller's, or owned_coaccess_.
  uint64_t* props_;
  const Fst<Arc>* fst_ = nullptr;
  StateId start_ = kNoStateId;
  StateId nstates_ = 0;  // States initialised so far: the next DFS number.
  StateId nscc_ = 0;     // Components completed so far.
  std::unique_ptr<std::vector<bool>> owned_coaccess_;
  // Working vectors of one visit.
  std::vector<StateId> dfnumber_;
  std::vector<StateId> lowlink_;
  std::vector<bool> onstack_;
  std::vector<StateId> scc_stack_;
};

// The instances the system uses, made in dfs_visit.cc.
#define NLP_FST_SCC_VISITOR_INSTANCES(PREFIX, A)               \
  PREFIX template class SccVisitor<A>;                         \
  PREFIX template void DfsVisit(const Fst<A>&, SccVisitor<A>*, \
                                AnyArcFilter<A>, bool);
NLP_FST_SCC_VISITOR_INSTANCES(extern, StdArc)
NLP_FST_SCC_VISITOR_INSTANCES(extern, LogArc)
NLP_FST_SCC_VISITOR_INSTANCES(extern, Log64Arc)
extern template void DfsVisit(const Fst<StdArc>&, SccVisitor<StdArc>*,
                              EpsilonArcFilter<StdArc>, bool);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SCC_VISITOR_H_
