/*
 * Tests the steps weight pushing rests on, and then pushing itself, on left Gallic arcs, whose
 * weights pair an output string with a tropical cost. The steps are reversal into right Gallic
 * arcs, depth-first visitors for topological order and strongly connected components, and shortest
 * distance over the reversed FST with an automatic queue. The last tests cover Push and Reweight.
 * Helpers build small FSTs from a state count, a start and lists of arcs and final weights, and
 * the tests compare exact weights, distances, property bits and the errors that failing inputs
 * report.
 */
#include "nlp/fst/lib/push.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/auto_queue.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/gallic_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/reverse.h"
#include "nlp/fst/lib/scc_visitor.h"
#include "nlp/fst/lib/shortest_distance.h"
#include "nlp/fst/lib/top_order_visitor.h"

namespace nlp_fst {
namespace {

using testing::LG;
using testing::MakeFst;
using testing::NonFatalFstErrors;
using testing::RG;

using RevFst = VectorFst<ReverseLeftGallicArc>;
using RevOptions = ShortestDistanceOptions<ReverseLeftGallicArc, AutoQueue,
                                           AnyArcFilter<ReverseLeftGallicArc>>;

constexpr float kInf = std::numeric_limits<float>::infinity();

// The distances of a reversed left Gallic FST from its start state (or
// source) with an automatic queue.
std::vector<RightGallicWeight> Distances(const RevFst& fst,
                                         int source = kNoStateId,
                                         bool first_path = false) {
  std::vector<RightGallicWeight> distance;
  // The queue is given the same vector that ShortestDistance fills. A source of kNoStateId means
  // the FST's start state.
  AutoQueue queue(fst, &distance, AnyArcFilter<ReverseLeftGallicArc>());
  ShortestDistance(fst, &distance,
                   RevOptions(&queue, AnyArcFilter<ReverseLeftGallicArc>(),
                              source, kDelta, first_path));
  return distance;
}

// A negative start leaves the FST without a start state; arcs are added in list order.
RevFst MakeRev(int nstates, int start,
               std::vector<std::pair<int, ReverseLeftGallicArc>> arcs) {
  RevFst fst;
  for (int s = 0; s < nstates; ++s) fst.AddState();
  if (start >= 0) fst.SetStart(start);
  for (const auto& [from, arc] : arcs) fst.AddArc(from, arc);
  return fst;
}

// Reverse adds a super-initial state 0 and shifts each original state up by one, so fst's state 1
// becomes 2. Its final weight 3 moves onto the arc from 0 to 2, and the old start, now state 1,
// becomes final with One.
TEST(GallicReverseTest, ReversesArcsAndFinalWeights) {
  VectorFst<LeftGallicArc> fst;
  fst.AddState();
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, LeftGallicArc(1, 1, LG({5}, 2), 1));
  fst.SetFinal(1, LG({}, 3));
  RevFst rev;
  Reverse(fst, &rev);
  ASSERT_EQ(rev.NumStates(), 3);
  EXPECT_EQ(rev.Start(), 0);
  ASSERT_EQ(rev.NumArcs(0), 1u);
  const ReverseLeftGallicArc& super = ArcIterator<RevFst>(rev, 0).Value();
  EXPECT_EQ(super.nextstate, 2);
  EXPECT_EQ(super.weight, RG({}, 3));
  ASSERT_EQ(rev.NumArcs(2), 1u);
  const ReverseLeftGallicArc& arc = ArcIterator<RevFst>(rev, 2).Value();
  EXPECT_EQ(arc.ilabel, 1);
  EXPECT_EQ(arc.nextstate, 1);
  EXPECT_EQ(arc.weight, RG({5}, 2));
  EXPECT_EQ(rev.Final(1), RightGallicWeight::One());
  EXPECT_EQ(rev.Final(2), RightGallicWeight::Zero());
  EXPECT_EQ(RightGallicWeight::Type(), "right_string_X_tropical");

  // Without a start state only the super-initial state is made, and no
  // state is final.
  VectorFst<LeftGallicArc> nostart;
  nostart.AddState();
  Reverse(nostart, &rev);
  EXPECT_EQ(rev.Start(), 0);
  for (int s = 0; s < rev.NumStates(); ++s) {
    EXPECT_EQ(rev.Final(s), RightGallicWeight::Zero());
  }
}

TEST(GallicReverseTest, TopOrderVisitor) {
  RevFst chain = MakeRev(3, 0,
                         {{0, ReverseLeftGallicArc(1, 1, RG({1}, 1), 1)},
                          {1, ReverseLeftGallicArc(1, 1, RG({2}, 1), 2)}});
  std::vector<int> order;
  bool acyclic = false;
  TopOrderVisitor<ReverseLeftGallicArc> visitor(&order, &acyclic);
  DfsVisit(chain, &visitor, AnyArcFilter<ReverseLeftGallicArc>());
  EXPECT_TRUE(acyclic);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

  chain.AddArc(2, ReverseLeftGallicArc(1, 1, RG({}, 0), 1));
  // The back arc 2 -> 1 closes a cycle, so acyclic turns false. The preset {7} shows that the
  // order is then left as it was.
  order = {7};
  DfsVisit(chain, &visitor, AnyArcFilter<ReverseLeftGallicArc>());
  EXPECT_FALSE(acyclic);
  EXPECT_EQ(order, std::vector<int>{7});
}

TEST(GallicReverseTest, ComponentVisitor) {
  // 0 -> 1 -> 2 -> 1, 3 unreachable; 2 final.
  RevFst fst = MakeRev(4, 0,
                       {{0, ReverseLeftGallicArc(1, 1, RG({1}, 1), 1)},
                        {1, ReverseLeftGallicArc(1, 1, RG({2}, 1), 2)},
                        {2, ReverseLeftGallicArc(1, 1, RG({3}, 1), 1)}});
  fst.SetFinal(2, RightGallicWeight::One());
  std::vector<int> scc;
  std::vector<bool> access;
  std::vector<bool> coaccess;
  uint64_t props = 0;
  SccVisitor<ReverseLeftGallicArc> visitor(&scc, &access, &coaccess, &props);
  DfsVisit(fst, &visitor, AnyArcFilter<ReverseLeftGallicArc>());
  // States 1 and 2 share a component through their cycle, numbered above state 0's. Unreachable
  // state 3 is neither accessible nor coaccessible, which with the cycle sets the bits checked
  // below, and kAcyclicAtInitialState holds because no arc enters state 0.
  EXPECT_EQ(scc[1], scc[2]);
  EXPECT_LT(scc[0], scc[1]);
  EXPECT_EQ(access, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(coaccess, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(
      props & (kCyclic | kAcyclicAtInitialState | kNotAccessible |
               kNotCoaccessible),
      kCyclic | kAcyclicAtInitialState | kNotAccessible | kNotCoaccessible);
  EXPECT_EQ(CountStates(fst), 4);
}

TEST(GallicShortestDistanceTest, Distances) {
  struct Case {
    const char* name;
    RevFst fst;
    int source;
    std::vector<RightGallicWeight> expected;
  };
  const RightGallicWeight one = RightGallicWeight::One();
  const RightGallicWeight zero = RightGallicWeight::Zero();
  // Each expected vector is indexed by state, with the source at One. In the delta case state 1
  // first gets cost 1 from the direct arc; the path through state 2 costs 0.5 + (0.5 - kDelta/2) =
  // 1 - kDelta/2, closer than kDelta, so 1 stays. With source 1, state 0 is never reached and
  // stays Zero; without a start the vector is empty.
  const Case cases[] = {
      {"two arcs from the start",
       MakeRev(3, 0,
               {{0, ReverseLeftGallicArc(0, 0, RG({}, 1), 1)},
                {0, ReverseLeftGallicArc(0, 0, RG({7}, 2), 2)}}),
       kNoStateId,
       {one, RG({}, 1), RG({7}, 2)}},
      // ([5], 3) + ([6, 5], 1): common suffix [5], the smaller cost 1.
      {"common suffix",
       MakeRev(3, 0,
               {{0, ReverseLeftGallicArc(1, 1, RG({5}, 3), 1)},
                {0, ReverseLeftGallicArc(2, 2, RG({6}, 0.5), 2)},
                {2, ReverseLeftGallicArc(3, 3, RG({5}, 0.5), 1)}}),
       kNoStateId,
       {one, RG({5}, 1), RG({6}, 0.5)}},
      {"cycle adding nothing terminates",
       MakeRev(3, 0,
               {{0, ReverseLeftGallicArc(1, 1, RG({4}, 1), 1)},
                {1, ReverseLeftGallicArc(0, 0, one, 2)},
                {2, ReverseLeftGallicArc(0, 0, one, 1)}}),
       kNoStateId,
       {one, RG({4}, 1), RG({4}, 1)}},
      {"improvement below delta is not propagated",
       MakeRev(3, 0,
               {{0, ReverseLeftGallicArc(1, 1, RG({}, 1), 1)},
                {0, ReverseLeftGallicArc(2, 2, RG({}, 0.5), 2)},
                {2, ReverseLeftGallicArc(3, 3, RG({}, 0.5F - kDelta / 2), 1)}}),
       kNoStateId,
       {one, RG({}, 1), RG({}, 0.5)}},
      {"explicit source",
       MakeRev(3, 0,
               {{0, ReverseLeftGallicArc(1, 1, RG({1}, 1), 1)},
                {1, ReverseLeftGallicArc(2, 2, RG({2}, 1), 2)}}),
       1,
       {zero, one, RG({2}, 1)}},
      {"no start state", MakeRev(2, -1, {}), kNoStateId, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Distances(c.fst, c.source), c.expected);
  }
}

// A failed shortest distance is reported as a vector holding a single non-member weight.
bool IsBad(const std::vector<RightGallicWeight>& distance) {
  return distance.size() == 1 && !distance[0].Member();
}

TEST(GallicShortestDistanceTest, Failures) {
  // Errors are non-fatal in this scope, so the failing request logs and returns the bad vector
  // instead of exiting the process.
  NonFatalFstErrors non_fatal;
  RevFst fst = MakeRev(2, 0, {{0, ReverseLeftGallicArc(1, 1, RG({1}, 1), 1)}});
  ::testing::internal::CaptureStderr();
  // first_path needs weights with the path property; right Gallic weights lack it, so the request
  // fails with a message naming the weight type.
  EXPECT_TRUE(IsBad(Distances(fst, kNoStateId, /*first_path=*/true)));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ERROR: ShortestDistance: first_path option disallowed "
                     "when Weight does not have the path property: "
                     "right_string_X_tropical"),
            std::string::npos)
      << log;

  // The error property gives the bad weight, with or without a start state.
  fst.SetProperties(kError, kError);
  EXPECT_TRUE(IsBad(Distances(fst)));
  RevFst nostart = MakeRev(1, -1, {});
  nostart.SetProperties(kError, kError);
  EXPECT_TRUE(IsBad(Distances(nostart)));

  // A bad string on an arc makes a non-member distance.
  RevFst bad = MakeRev(
      2, 0,
      {{0, ReverseLeftGallicArc(1, 1, RightGallicWeight::NoWeight(), 1)}});
  EXPECT_TRUE(IsBad(Distances(bad)));
}

// With the flag at its fatal default, which the assertion confirms first, the same first_path
// request ends the process with status 1 and a FATAL message.
TEST(GallicShortestDistanceDeathTest, FirstPathIsFatalByDefault) {
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  const RevFst fst =
      MakeRev(2, 0, {{0, ReverseLeftGallicArc(1, 1, RG({1}, 1), 1)}});
  EXPECT_EXIT(Distances(fst, kNoStateId, true), ::testing::ExitedWithCode(1),
              "FATAL: ShortestDistance: first_path option disallowed");
}

// Builds an FST like MakeRev, then sets the listed final weights after the arcs.
VectorFst<LeftGallicArc> MakeGallic(
    int nstates, int start, std::vector<std::pair<int, LeftGallicArc>> arcs,
    std::vector<std::pair<int, LeftGallicWeight>> finals) {
  VectorFst<LeftGallicArc> fst;
  for (int s = 0; s < nstates; ++s) fst.AddState();
  if (start >= 0) fst.SetStart(start);
  for (const auto& [from, arc] : arcs) fst.AddArc(from, arc);
  for (const auto& [s, w] : finals) fst.SetFinal(s, w);
  return fst;
}

// Collects weights in arc order, so comparisons also check that pushing keeps the order of the
// arcs.
std::vector<LeftGallicWeight> ArcWeights(const VectorFst<LeftGallicArc>& fst,
                                         int s) {
  std::vector<LeftGallicWeight> weights;
  for (ArcIterator<VectorFst<LeftGallicArc>> aiter(fst, s); !aiter.Done();
       aiter.Next()) {
    weights.push_back(aiter.Value().weight);
  }
  return weights;
}

// Output symbols for the Gallic strings; the values only need to differ from each other.
constexpr int kX = 10, kA = 1, kB = 2, kC = 3;

TEST(PushTest, MovesCommonPrefixAndLeastCostTowardTheStart) {
  const LeftGallicWeight one = LeftGallicWeight::One();
  VectorFst<LeftGallicArc> fst =
      MakeGallic(4, 0,
                 {{0, LeftGallicArc(1, 1, LG({kX}, 0), 1)},
                  {1, LeftGallicArc(2, 2, LG({kA, kB}, 1), 2)},
                  {1, LeftGallicArc(3, 3, LG({kA, kC}, 3), 3)}},
                 {{2, one}, {3, one}});
  // d(2) = d(3) = One and d(1) = (a b, 1) ⊕ (a c, 3) = (a, 1), the common prefix with the smaller
  // cost, so state 1's arcs become (b, 0) and (c, 2). d(0) = (x a, 1) cancels state 0's arc to One
  // and is multiplied back onto it, since no arc enters the start, giving (x a, 1).
  Push(&fst, kReweightToInitialState, kDelta, false);
  EXPECT_EQ(fst.NumStates(), 4);
  EXPECT_EQ(fst.Start(), 0);
  EXPECT_EQ(ArcWeights(fst, 0), std::vector<LeftGallicWeight>{LG({kX, kA}, 1)});
  EXPECT_EQ(ArcWeights(fst, 1),
            (std::vector<LeftGallicWeight>{LG({kB}, 0), LG({kC}, 2)}));
  EXPECT_EQ(fst.Final(2), one);
  EXPECT_EQ(fst.Final(3), one);
  EXPECT_EQ(fst.Properties(kWeighted | kUnweighted | kCoaccessible, false), 0u);
  EXPECT_FALSE(fst.Properties(kError, false));
}

TEST(PushTest, StartOnACycleGetsANewStart) {
  // 0 -(a, 1)-> 1 final (b, 0); 1 -(eps, 0)-> 0.
  VectorFst<LeftGallicArc> fst =
      MakeGallic(2, 0,
                 {{0, LeftGallicArc(1, 1, LG({kA}, 1), 1)},
                  {1, LeftGallicArc(2, 2, LG({}, 0), 0)}},
                 {{1, LG({kB}, 0)}});
  // d(0) settles to (a, 1) and d(1) to One, because (b, 0) ⊕ (a b, 1) has an empty common prefix.
  // State 0's arc thus becomes One and state 1's final weight stays (b, 0). The arc back into
  // state 0 rules out multiplying into the start, so new state 2 carries (a, 1) on an epsilon arc.
  Push(&fst, kReweightToInitialState, kDelta, false);
  ASSERT_EQ(fst.NumStates(), 3);
  EXPECT_EQ(fst.Start(), 2);
  ASSERT_EQ(fst.NumArcs(2), 1u);
  const LeftGallicArc& arc =
      ArcIterator<VectorFst<LeftGallicArc>>(fst, 2).Value();
  EXPECT_EQ(arc.ilabel, 0);
  EXPECT_EQ(arc.olabel, 0);
  EXPECT_EQ(arc.nextstate, 0);
  EXPECT_EQ(arc.weight, LG({kA}, 1));
  EXPECT_EQ(ArcWeights(fst, 0), std::vector<LeftGallicWeight>{LG({}, 0)});
  EXPECT_EQ(fst.Final(1), LG({kB}, 0));
}

TEST(PushTest, StatesWithoutDistanceKeepTheirWeights) {
  // State 2 cannot reach a final state; nothing has a start weight of One.
  VectorFst<LeftGallicArc> fst =
      MakeGallic(3, 0,
                 {{0, LeftGallicArc(1, 1, LG({kA}, 0), 1)},
                  {0, LeftGallicArc(2, 2, LG({kB}, 0), 1)},
                  {0, LeftGallicArc(3, 3, LG({kC}, 2), 2)},
                  {2, LeftGallicArc(3, 3, LG({kC}, 5), 2)}},
                 {{1, LeftGallicWeight::One()}});
  // d(1) is One, and d(0) is the empty common prefix of a and b at cost 0, also One, so dividing
  // leaves state 0's arcs as they were. State 2 has Zero distance, so its arcs and the arc into it
  // are skipped, and a start weight of One adds no new start.
  const VectorFst<LeftGallicArc> before = fst;
  Push(&fst, kReweightToInitialState, kDelta, false);
  EXPECT_EQ(fst.NumStates(), 3);
  EXPECT_EQ(ArcWeights(fst, 0), ArcWeights(before, 0));
  EXPECT_EQ(ArcWeights(fst, 2), ArcWeights(before, 2));

  // No states: nothing changes, not even the properties.
  VectorFst<LeftGallicArc> empty;
  // Reweight returns before touching the property word when there are no states.
  const uint64_t props = empty.Properties(kFstProperties, false);
  Push(&empty, kReweightToInitialState, kDelta, false);
  EXPECT_EQ(empty.NumStates(), 0);
  EXPECT_EQ(empty.Properties(kFstProperties, false), props);
}

// With kError set, the reverse distance fails into one non-member weight, and Reweight still
// applies it to state 0, so that state's arc weight stops being a member.
TEST(PushTest, FailedDistancesSetTheErrorProperty) {
  VectorFst<LeftGallicArc> fst =
      MakeGallic(2, 0, {{0, LeftGallicArc(1, 1, LG({kA}, 1), 1)}},
                 {{1, LeftGallicWeight::One()}});
  fst.SetProperties(kError, kError);
  Push(&fst, kReweightToInitialState, kDelta, false);
  EXPECT_TRUE(fst.Properties(kError, false));
  EXPECT_FALSE(ArcWeights(fst, 0)[0].Member());

  // A NaN cost fails the distances of a clean FST as well.
  VectorFst<LeftGallicArc> nan =
      MakeGallic(2, 0, {{0, LeftGallicArc(1, 1, LG({kA}, std::nanf("")), 1)}},
                 {{1, LeftGallicWeight::One()}});
  // A NaN cost makes the distances fail, so an FST without the error bit ends up with kError too.
  Push(&nan, kReweightToInitialState, kDelta, false);
  EXPECT_TRUE(nan.Properties(kError, false));
}

TEST(ReweightTest, TropicalReweightingTowardTheStart) {
  // 0 -a/0-> 1 -c/1-> 3, 0 -b/0-> 2 -c/2-> 4, 3 and 4 final.
  VectorFst<StdArc> fst = MakeFst(
      5, 0,
      {{0, 1, 1, 0, 1}, {0, 2, 2, 0, 2}, {1, 3, 3, 1, 3}, {2, 3, 3, 2, 4}},
      {{3, 0}, {4, 0}});
  std::vector<TropicalWeight> distance;
  ShortestDistance(fst, &distance, /*reverse=*/true);
  // d(3) = d(4) = 0, d(1) = 1, d(2) = 2 and d(0) = min(0 + 1, 0 + 2) = 1, and division subtracts.
  // The arcs into 3 and 4 become 1 + 0 - 1 = 0 and 2 + 0 - 2 = 0. State 0's arcs become 0 + 1 - 1
  // = 0 and 0 + 2 - 1 = 1, and adding the start weight 1 back gives the 1 and 2 shown.
  Reweight(&fst, distance, kReweightToInitialState);
  EXPECT_EQ(testing::Describe(fst),
            "5 states, start 0\n"
            "0: final inf, eps 0/0, 2 arcs: 1:1/1->1 2:2/2->2\n"
            "1: final inf, eps 0/0, 1 arcs: 3:3/0->3\n"
            "2: final inf, eps 0/0, 1 arcs: 3:3/0->4\n"
            "3: final 0, eps 0/0, 0 arcs:\n"
            "4: final 0, eps 0/0, 0 arcs:\n");

  // A failed distance vector reweights state 0 with the bad weight and
  // marks the FST.
  NonFatalFstErrors non_fatal;
  // The one-element vector covers state 0 alone, so its final weight is divided by the non-member
  // and reads as NaN, and kError is set because the vector counts as failed.
  Reweight(&fst, {TropicalWeight::NoWeight()}, kReweightToInitialState);
  EXPECT_TRUE(fst.Properties(kError, false));
  EXPECT_TRUE(std::isnan(fst.Final(0).Value()));
  (void)kInf;
}

}  // namespace
}  // namespace nlp_fst
