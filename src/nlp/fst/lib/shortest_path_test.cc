/*
 * Checks the single-shortest-path search on small hand-built FSTs, on argument and weight errors,
 * and against a path oracle on random FSTs. Results are compared as Describe text, where the final
 * state is 0 and the start has the highest number. The error cases make FSTERROR non-fatal and
 * capture stderr to see which failures log a line and which only set the error bit; a death test
 * covers the default, where the error exits. One test passes its own queue, built over the same
 * distance vector it hands to ShortestPath.
 */
#include "nlp/fst/lib/shortest_path.h"

#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;

// Infinity is the tropical Zero: as a final weight it means not final, and as weight_threshold it
// is the default the search accepts.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ShortestPathTest, Chains) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    const char* expected;
  };
  // Arcs are given as source, input label, output label, weight and destination. In "two arcs" the
  // path through state 1 weighs 1 + 1 + 0.25 = 2.25 and the one through state 2 weighs 0.5 + 2 +
  // 0.25 = 2.75, so the chain keeps 1:2 and 5:6; in "final start" the start's own 0.5 beats the
  // path at 1 + 0 = 1.
  const Case cases[] = {
      // k arcs: k + 1 states, numbered from the final state.
      {"two arcs",
       MakeFst(4, 0,
               {{0, 1, 2, 1, 1},
                {0, 3, 4, 0.5, 2},
                {1, 5, 6, 1, 3},
                {2, 7, 8, 2, 3}},
               {{3, 0.25}}),
       "3 states, start 2\n"
       "0: final 0.25, eps 0/0, 0 arcs:\n"
       "1: final inf, eps 0/0, 1 arcs: 5:6/1->0\n"
       "2: final inf, eps 0/0, 1 arcs: 1:2/1->1\n"},
      // The start state's final weight beats every path through arcs.
      {"final start", MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{0, 0.5}, {1, 0}}),
       "1 states, start 0\n0: final 0.5, eps 0/0, 0 arcs:\n"},
      // Equal weights: the path found first (the earlier arc) wins.
      {"tie", MakeFst(2, 0, {{0, 1, 1, 1, 1}, {0, 2, 2, 1, 1}}, {{1, 0}}),
       "2 states, start 1\n"
       "0: final 0, eps 0/0, 0 arcs:\n"
       "1: final inf, eps 0/0, 1 arcs: 1:1/1->0\n"},
      {"no final reachable", MakeFst(2, 0, {{0, 1, 1, 1, 1}}),
       "0 states, start -1\n"},
      {"final weight Zero", MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{1, kInf}}),
       "0 states, start -1\n"},
      {"no start", MakeFst(2, -1, {{0, 1, 1, 1, 1}}, {{1, 0}}),
       "0 states, start -1\n"},
  };
  for (const Case& c : cases) {
    VectorFst<StdArc> out;
    ShortestPath(c.fst, &out);
    EXPECT_EQ(Describe(out), c.expected) << c.name;
    // Having no path is not an error, so the empty results here carry no error bit.
    EXPECT_FALSE(out.Properties(kError, false)) << c.name;
  }
}

TEST(ShortestPathTest, ErrorsLeaveAnEmptyResultWithTheErrorBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // FSTERROR exits by default, as the death test below shows, so it is made non-fatal for the
  // calls to return; it is set back at the end.
  FLAGS_fst_error_fatal = false;
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    unsigned n;
    float weight_threshold;
    int state_threshold;
    const char* log;
  };
  const VectorFst<StdArc> good = MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{1, 0}});
  // kInf and -1 are the default thresholds, which pass the argument check. Weight failures found
  // during the search log nothing and only set the error bit, while the argument errors log an
  // ERROR line.
  const Case cases[] = {
      {"nan arc", MakeFst(2, 0, {{0, 1, 1, nan, 1}}, {{1, 0}}), 1, kInf, -1,
       ""},
      {"-inf final", MakeFst(1, 0, {}, {{0, -kInf}}), 1, kInf, -1, ""},
      {"n 2", good, 2, kInf, -1,
       "ERROR: SingleShortestPath: for nshortest > 1, use ShortestPath "
       "instead\n"},
      {"weight threshold", good, 1, 3, -1,
       "ERROR: SingleShortestPath: weight and state thresholds not "
       "applicable\n"},
      {"state threshold", good, 1, kInf, 4,
       "ERROR: SingleShortestPath: weight and state thresholds not "
       "applicable\n"},
  };
  for (const Case& c : cases) {
    // out starts with one state, so finding none afterwards shows that each failure empties it.
    VectorFst<StdArc> out = MakeFst(1, 0, {});
    ::testing::internal::CaptureStderr();
    ShortestPath(c.fst, &out, c.n, false, false, c.weight_threshold,
                 c.state_threshold);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log) << c.name;
    EXPECT_EQ(out.NumStates(), 0) << c.name;
    EXPECT_TRUE(out.Properties(kError, false)) << c.name;
  }
  FLAGS_fst_error_fatal = true;
}

// An error bit on the input does not stop the search: the two-state path is still written and the
// bit is copied onto it.
TEST(ShortestPathTest, InputErrorIsCarriedToThePath) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{1, 0}});
  fst.SetProperties(kError, kError);
  VectorFst<StdArc> out;
  ShortestPath(fst, &out);
  EXPECT_EQ(out.NumStates(), 2);
  EXPECT_TRUE(out.Properties(kError, false));
}

// With fatal errors left on, the n check ends the process with code 1 and a FATAL line.
TEST(ShortestPathDeathTest, NShortestIsFatalByDefault) {
  const VectorFst<StdArc> fst = MakeFst(1, 0, {}, {{0, 0}});
  VectorFst<StdArc> out;
  EXPECT_EXIT(ShortestPath(fst, &out, 3), ::testing::ExitedWithCode(1),
              "FATAL: SingleShortestPath: for nshortest > 1");
}

// The direct arc 0→2 weighs 2 and the way through state 1 weighs 0.5 + 0.5 = 1, so the two-arc
// chain wins; the queue reads the shared distance vector to order states.
TEST(ShortestPathTest, CallersQueueDrivesTheSearch) {
  const VectorFst<StdArc> fst = MakeFst(
      3, 0, {{0, 1, 1, 2, 2}, {0, 2, 2, 0.5, 1}, {1, 3, 3, 0.5, 2}}, {{2, 0}});
  std::vector<TropicalWeight> distance;
  NaturalShortestFirstQueue<TropicalWeight> queue(distance);
  VectorFst<StdArc> out;
  ShortestPath(fst, &out, &distance, static_cast<QueueBase*>(&queue));
  EXPECT_EQ(Describe(out),
            "3 states, start 2\n"
            "0: final 0, eps 0/0, 0 arcs:\n"
            "1: final inf, eps 0/0, 1 arcs: 3:3/0.5->0\n"
            "2: final inf, eps 0/0, 1 arcs: 2:2/0.5->1\n");
}

// For 60 seeded random FSTs with 6 states and 11 arcs, the oracle's table of label sequences and
// weights gives the answer: no entries means an empty result, otherwise exactly one path whose
// weight is the table's best and whose labels map to that same weight in the input.
TEST(ShortestPathTest, FindsTheOraclesBestPathOnRandomFsts) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    testing::RandomFstOptions opts;
    opts.nstates = 6;
    opts.narcs = 11;
    const VectorFst<StdArc> fst = testing::RandomFst(seed, opts);
    const testing::PathTable table = testing::Paths(fst);
    VectorFst<StdArc> out;
    ShortestPath(fst, &out);
    const testing::PathTable best = testing::Paths(out);
    if (table.empty()) {
      EXPECT_EQ(out.NumStates(), 0) << "seed " << seed;
      continue;
    }
    ASSERT_EQ(best.size(), 1u) << "seed " << seed;
    const auto& [labels, weight] = *best.begin();
    EXPECT_EQ(weight, testing::BestWeight(table)) << "seed " << seed;
    ASSERT_EQ(table.count(labels), 1u) << "seed " << seed;
    EXPECT_EQ(table.at(labels), weight) << "seed " << seed;
    // The written chain is acyclic and every state is accessible and coaccessible.
    EXPECT_TRUE(out.Properties(kAcyclic | kAccessible | kCoaccessible, false));
  }
}

}  // namespace
}  // namespace nlp_fst
