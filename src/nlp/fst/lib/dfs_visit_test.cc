/*
 * Checks DfsVisit and its two visitors on small FSTs. For SccVisitor it checks component numbers,
 * the access and coaccess vectors, and property bits; for TopOrderVisitor it checks the order and
 * the acyclic flag. A tracing visitor records every call, which pins down arc classification,
 * parents, early stopping, arc filtering and where trees start. Lazy FSTs, whose state count is
 * discovered while visiting, must give the same results as expanded ones, and CountStates is
 * checked on both kinds.
 */
#include "nlp/fst/lib/dfs_visit.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/scc_visitor.h"
#include "nlp/fst/lib/top_order_visitor.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::testing::ElementsAre;
using testing::LazyTestFst;
using testing::MakeFst;
using StateId = StdArc::StateId;

// What SccVisitor finds about one FST.
struct SccResult {
  // The component number of each state.
  std::vector<StateId> scc;
  // Whether each state is reachable from the start state.
  std::vector<bool> access;
  // Whether each state reaches a final state.
  std::vector<bool> coaccess;
  // Property bits, preset by the caller and updated by the visitor.
  uint64_t props = 0;
};

SccResult RunScc(const Fst<StdArc>& fst, uint64_t props = 0) {
  SccResult result;
  result.props = props;
  SccVisitor<StdArc> visitor(&result.scc, &result.access, &result.coaccess,
                             &result.props);
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  return result;
}

TEST(SccVisitorTest, NoStartStateVisitsNothing) {
  const VectorFst<StdArc> fst = MakeFst(2, -1, {{0, 1, 1, 0, 1}});
  const SccResult r =
      RunScc(fst, kCyclic | kNotAccessible | kNotCoaccessible | kWeighted);
  EXPECT_TRUE(r.scc.empty());
  // The cyclic and not-accessible bits are cleared and their opposites set, while kWeighted, which
  // the visitor does not decide, is kept.
  EXPECT_EQ(r.props, kAcyclic | kAcyclicAtInitialState | kAccessible |
                         kCoaccessible | kWeighted);
}

TEST(SccVisitorTest, Chain) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 2}}, {{2, 0}});
  const SccResult r = RunScc(fst);
  // Components are numbered in reverse order of completion: state 2 finishes first and gets 2,
  // which gives topological order.
  EXPECT_THAT(r.scc, ElementsAre(0, 1, 2));
  EXPECT_THAT(r.access, ElementsAre(true, true, true));
  EXPECT_THAT(r.coaccess, ElementsAre(true, true, true));
  EXPECT_EQ(r.props,
            kAcyclic | kAcyclicAtInitialState | kAccessible | kCoaccessible);
}

TEST(SccVisitorTest, UnreachableFinalStateIsALaterTree) {
  const VectorFst<StdArc> fst = MakeFst(2, 0, {}, {{0, 0}, {1, 0}});
  const SccResult r = RunScc(fst);
  // State 1 starts a second tree and finishes last, so it gets component 0 and state 0 gets 1.
  EXPECT_THAT(r.scc, ElementsAre(1, 0));
  EXPECT_THAT(r.access, ElementsAre(true, false));
  EXPECT_THAT(r.coaccess, ElementsAre(true, true));
  EXPECT_EQ(r.props & (kAccessible | kNotAccessible), kNotAccessible);
  EXPECT_EQ(r.props & (kCoaccessible | kNotCoaccessible), kCoaccessible);
}

TEST(SccVisitorTest, SelfLoopOnTheStartState) {
  const VectorFst<StdArc> fst = MakeFst(1, 0, {{0, 1, 1, 0, 0}}, {{0, 0}});
  const SccResult r = RunScc(fst);
  EXPECT_THAT(r.scc, ElementsAre(0));
  EXPECT_EQ(r.props & (kCyclic | kAcyclic | kCyclicAtInitialState |
                       kAcyclicAtInitialState),
            kCyclic | kCyclicAtInitialState);
}

TEST(SccVisitorTest, CycleWithoutFinalStates) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 2}, {2, 1, 1, 0, 1}});
  const SccResult r = RunScc(fst);
  EXPECT_EQ(r.scc[1], r.scc[2]);
  EXPECT_NE(r.scc[0], r.scc[1]);
  EXPECT_LT(r.scc[0], r.scc[1]);  // Topological order of components.
  // There are no final states, so no state is coaccessible.
  EXPECT_THAT(r.coaccess, ElementsAre(false, false, false));
  EXPECT_EQ(r.props & (kCoaccessible | kNotCoaccessible), kNotCoaccessible);
  // The FST is cyclic, but state 0 lies on no cycle.
  EXPECT_EQ(
      r.props & (kCyclic | kCyclicAtInitialState | kAcyclicAtInitialState),
      kCyclic | kAcyclicAtInitialState);
}

TEST(SccVisitorTest, ComponentsAreNumberedTopologically) {
  // Two components {0, 1} and {2, 3} with an arc from the first to the
  // second, and a final state 3.
  const VectorFst<StdArc> fst = MakeFst(4, 0,
                                        {{0, 1, 1, 0, 1},
                                         {1, 1, 1, 0, 0},
                                         {1, 1, 1, 0, 2},
                                         {2, 1, 1, 0, 3},
                                         {3, 1, 1, 0, 2}},
                                        {{3, 0}});
  const SccResult r = RunScc(fst);
  EXPECT_THAT(r.scc, ElementsAre(0, 0, 1, 1));
  EXPECT_THAT(r.coaccess, ElementsAre(true, true, true, true));
  // The start state lies on the 0-1 cycle, and every state reaches final state 3.
  EXPECT_EQ(r.props & (kCoaccessible | kCyclicAtInitialState),
            kCoaccessible | kCyclicAtInitialState);
}

TEST(SccVisitorTest, ArcIntoTheStartStateFromALaterTreeIsNoCycle) {
  const VectorFst<StdArc> fst = MakeFst(2, 1, {{0, 1, 1, 0, 1}}, {{1, 0}});
  const SccResult r = RunScc(fst);
  // From the later tree at 0, the arc into finished state 1 is a cross arc, so no cycle is
  // reported.
  EXPECT_EQ(r.props & (kCyclic | kAcyclic | kAccessible | kNotAccessible),
            kAcyclic | kNotAccessible);
  EXPECT_THAT(r.access, ElementsAre(false, true));
  EXPECT_THAT(r.coaccess, ElementsAre(true, true));
}

TEST(SccVisitorTest, OwnCoaccessVectorIsReleased) {
  // No vectors at all: only the property word is written.
  const VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  uint64_t props = kString | kNotAcceptor;
  SccVisitor<StdArc> visitor(&props);
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  // A second run on the same visitor gives the same bits, and the preset kString and kNotAcceptor
  // bits survive.
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());  // Reusable.
  EXPECT_EQ(props, kString | kNotAcceptor | kAcyclic | kAcyclicAtInitialState |
                       kAccessible | kCoaccessible);
}

TEST(SccVisitorTest, LazyFstGrowsItsTablesAndFindsAllStates) {
  // States 3 and 4 are reached only by the state iterator; state 4 is found
  // only after state 3's tree is done.
  const VectorFst<StdArc> fst = MakeFst(
      5, 1, {{1, 1, 1, 0, 2}, {2, 1, 1, 0, 1}, {4, 1, 1, 0, 0}}, {{0, 0}});
  const LazyTestFst lazy(fst);
  const SccResult expanded = RunScc(fst);
  // The lazy FST is not expanded, so its colour table starts with start + 1 = 2 entries and grows.
  // Arcs reveal state 2, and the state iterator reveals state 3 and then state 4 as each tree
  // ends.
  const SccResult r = RunScc(lazy);
  EXPECT_EQ(r.scc, expanded.scc);
  EXPECT_EQ(r.access, expanded.access);
  EXPECT_EQ(r.coaccess, expanded.coaccess);
  EXPECT_EQ(r.props, expanded.props);
  // Every state gets a component, although the table began with two entries.
  EXPECT_EQ(r.scc.size(), 5u);
  EXPECT_THAT(r.access, ElementsAre(false, true, true, false, false));
  // Only state 0 is final and only state 4 reaches it; the 1-2 cycle has no way out.
  EXPECT_THAT(r.coaccess, ElementsAre(true, false, false, false, true));
}

TEST(TopOrderVisitorTest, OrdersAnAcyclicFst) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 1, 1, 0, 2}, {1, 1, 1, 0, 2}});
  std::vector<StateId> order;
  bool acyclic = false;
  // order[s] is the position of state s in topological order.
  TopOrderVisitor<StdArc> visitor(&order, &acyclic);
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  EXPECT_TRUE(acyclic);
  EXPECT_THAT(order, ElementsAre(0, 1, 2));

  const VectorFst<StdArc> reversed =
      MakeFst(3, 2, {{2, 1, 1, 0, 1}, {2, 1, 1, 0, 0}, {1, 1, 1, 0, 0}});
  // The reused visitor replaces order: start state 2 comes first, then 1, then 0.
  DfsVisit(reversed, &visitor, AnyArcFilter<StdArc>());
  EXPECT_TRUE(acyclic);
  EXPECT_THAT(order, ElementsAre(2, 1, 0));
}

// Records the visitor calls, to check the traversal itself.
class TraceVisitor {
 public:
  // stop_at names the state whose InitState returns false; -1 matches no state.
  explicit TraceVisitor(std::vector<std::string>* trace, int stop_at = -1)
      : trace_(trace), stop_at_(stop_at) {}
  void InitVisit(const Fst<StdArc>&) { trace_->push_back("init"); }
  bool InitState(StateId s, StateId root) {
    trace_->push_back("state " + std::to_string(s) + " root " +
                      std::to_string(root));
    return s != stop_at_;
  }
  bool ArcToUnvisited(StateId s, const StdArc& arc) {
    return Arc("tree", s, arc);
  }
  bool ArcToOpen(StateId s, const StdArc& arc) { return Arc("back", s, arc); }
  bool ArcToFinished(StateId s, const StdArc& arc) {
    return Arc("cross", s, arc);
  }
  // Roots are reported with parent -1 and no arc.
  void FinishState(StateId s, StateId parent, const StdArc* arc) {
    trace_->push_back("finish " + std::to_string(s) + " parent " +
                      std::to_string(parent) + " arc " +
                      (arc ? std::to_string(arc->ilabel) : "-"));
  }
  void FinishVisit() { trace_->push_back("done"); }

 private:
  // Records the kind, source, input label and target, and always continues.
  bool Arc(const char* kind, StateId s, const StdArc& arc) {
    trace_->push_back(std::string(kind) + " " + std::to_string(s) + "-" +
                      std::to_string(arc.ilabel) + "->" +
                      std::to_string(arc.nextstate));
    return true;
  }

  std::vector<std::string>* trace_;
  int stop_at_;
};

TEST(DfsVisitTest, ClassifiesArcsAndReportsParents) {
  // The start state is 1, so the first tree is 1 then 2. Arc 2->1 closes a cycle through the open
  // state 1, and 1's second arc finds 2 already finished. Later trees start at 0 and then at 3.
  const VectorFst<StdArc> fst = MakeFst(
      4, 1,
      {{1, 1, 1, 0, 2}, {2, 2, 2, 0, 1}, {1, 3, 3, 0, 2}, {0, 4, 4, 0, 1}});
  std::vector<std::string> trace;
  TraceVisitor visitor(&trace);
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  // FinishState of 2 receives the tree arc labelled 1 before 1's iterator moves on to label 3.
  EXPECT_THAT(
      trace,
      ElementsAre("init", "state 1 root 1", "tree 1-1->2", "state 2 root 1",
                  "back 2-2->1", "finish 2 parent 1 arc 1", "cross 1-3->2",
                  "finish 1 parent -1 arc -", "state 0 root 0", "cross 0-4->1",
                  "finish 0 parent -1 arc -", "state 3 root 3",
                  "finish 3 parent -1 arc -", "done"));
}

TEST(DfsVisitTest, FalseFromInitStateFinishesTheStackAndStops) {
  const VectorFst<StdArc> fst =
      MakeFst(4, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}, {2, 3, 3, 0, 3}});
  std::vector<std::string> trace;
  // The false from state 2 unwinds 2, 1 and 0 without reading arc 2->3, and no tree starts at 3.
  TraceVisitor visitor(&trace, /*stop_at=*/2);
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  EXPECT_THAT(trace,
              ElementsAre("init", "state 0 root 0", "tree 0-1->1",
                          "state 1 root 0", "tree 1-2->2", "state 2 root 0",
                          "finish 2 parent 1 arc 2", "finish 1 parent 0 arc 1",
                          "finish 0 parent -1 arc -", "done"));
}

TEST(DfsVisitTest, CycleStopsTheTopologicalOrder) {
  // The cycle is in the first tree; state 3 is never visited.
  const VectorFst<StdArc> fst =
      MakeFst(4, 0, {{0, 1, 1, 0, 1}, {1, 1, 1, 0, 0}});
  // Prefilled so the test shows that order is left untouched when a cycle is found.
  std::vector<StateId> order = {7, 7};
  bool acyclic = true;
  TopOrderVisitor<StdArc> visitor(&order, &acyclic);
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  EXPECT_FALSE(acyclic);
  EXPECT_THAT(order, ElementsAre(7, 7));
}

TEST(DfsVisitTest, EpsilonFilterSkipsLabelledArcs) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {0, 0, 0, 0, 2}, {2, 0, 0, 0, 0}});
  std::vector<std::string> trace;
  TraceVisitor visitor(&trace);
  DfsVisit(fst, &visitor, EpsilonArcFilter<StdArc>());
  // State 1 is reached only by a labelled arc, so it gets its own tree.
  EXPECT_THAT(
      trace, ElementsAre("init", "state 0 root 0", "tree 0-0->2",
                         "state 2 root 0", "back 2-0->0",
                         "finish 2 parent 0 arc 0", "finish 0 parent -1 arc -",
                         "state 1 root 1", "finish 1 parent -1 arc -", "done"));

  SccResult r;
  SccVisitor<StdArc> scc(&r.scc, &r.access, &r.coaccess, &r.props);
  DfsVisit(fst, &scc, EpsilonArcFilter<StdArc>());
  // States 0 and 2 form a cycle of epsilons, and state 1 counts as unreachable.
  EXPECT_EQ(r.scc[0], r.scc[2]);
  EXPECT_THAT(r.access, ElementsAre(true, false, true));
}

TEST(DfsVisitTest, ReachableOnlyVisitsOneTree) {
  const VectorFst<StdArc> fst = MakeFst(3, 1, {{1, 1, 1, 0, 2}});
  std::vector<StateId> order;
  bool acyclic = false;
  TopOrderVisitor<StdArc> visitor(&order, &acyclic);
  // Only the tree at start state 1 is visited.
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>(), /*reachable_only=*/true);
  EXPECT_TRUE(acyclic);
  // Unvisited state 0 is left at -1, and states 1 and 2 take positions 0 and 1.
  EXPECT_THAT(order, ElementsAre(-1, 0, 1));
}

TEST(CountStatesTest, ExpandedAndLazyFsts) {
  const VectorFst<StdArc> fst = MakeFst(4, 0, {});
  EXPECT_EQ(CountStates(fst), 4);
  // A lazy wrapper gives the same count of 4, and an empty FST gives 0.
  EXPECT_EQ(CountStates(LazyTestFst(fst)), 4);
  EXPECT_EQ(CountStates(VectorFst<StdArc>()), 0);
}

}  // namespace
}  // namespace nlp_fst
