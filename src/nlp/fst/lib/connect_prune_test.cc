/*
 * Checks Connect and Prune two ways: on small hand-built FSTs, comparing the text Describe prints,
 * and on FSTs drawn from fixed seeds, comparing the tables of successful paths and their weights
 * before and after. Connect must keep exactly the states on successful paths, set the accessible
 * and coaccessible bits, and leave an FST without a start state untouched. Prune must honour
 * weight and state thresholds, and must leave the FST as it was when distances fail.
 */
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/prune.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ConnectTest, KeepsTheStatesOnSuccessfulPaths) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    const char* expected;
  };
  // MakeFst takes the state count, the start state, arcs as source, input label, output label,
  // weight and next state, then final states with their weights. In the second case states 0 and 2
  // survive and become 0 and 1 in their old order, so the arc 0->2 prints as ->1 and the loop on 2
  // prints as 1->1.
  const Case cases[] = {
      {"no finals", MakeFst(2, 0, {{0, 1, 1, 1, 1}}), "0 states, start -1\n"},
      // State 1 is a dead end, state 3 unreachable; the cycle on 2 stays.
      {"dead and unreachable",
       MakeFst(
           4, 0,
           {{0, 1, 1, 1, 1}, {0, 2, 2, 1, 2}, {2, 3, 3, 1, 2}, {3, 4, 4, 1, 2}},
           {{2, 0}}),
       "2 states, start 0\n"
       "0: final inf, eps 0/0, 1 arcs: 2:2/1->1\n"
       "1: final 0, eps 0/0, 1 arcs: 3:3/1->1\n"},
  };
  for (const Case& c : cases) {
    VectorFst<StdArc> fst = c.fst;
    Connect(&fst);
    EXPECT_EQ(Describe(fst), c.expected) << c.name;
    // The bits must be set after every case, even the one that leaves no states.
    EXPECT_EQ(fst.Properties(kAccessible | kCoaccessible, false),
              kAccessible | kCoaccessible)
        << c.name;
  }
}

TEST(ConnectTest, WithoutStartDeletesNothingAndClaimsNothing) {
  // Start -1 means no start state; state 1 is final, yet Connect must return early and keep
  // everything.
  VectorFst<StdArc> fst = MakeFst(2, -1, {{0, 1, 1, 1, 1}}, {{1, 0}});
  const std::string before = Describe(fst);
  Connect(&fst);
  EXPECT_EQ(Describe(fst), before);
  EXPECT_FALSE(fst.Properties(kAccessible | kCoaccessible, false));
}

TEST(ConnectTest, KeepsEveryPathOfRandomFsts) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    VectorFst<StdArc> fst = testing::RandomFst(seed);
    const testing::PathTable before = testing::Paths(fst);
    Connect(&fst);
    EXPECT_TRUE(testing::SamePaths(before, testing::Paths(fst)))
        << "seed " << seed;
    // Every state left is on a path: computed, the bits agree.
    uint64_t known = 0;
    // ComputeProperties derives the bits from the structure itself, so this checks more than the
    // bits Connect stored.
    EXPECT_EQ(
        ComputeProperties(fst, kAccessible | kCoaccessible, &known, false) &
            (kAccessible | kCoaccessible),
        kAccessible | kCoaccessible)
        << "seed " << seed;
  }
}

using StdPruneOptions = PruneOptions<StdArc, AnyArcFilter<StdArc>>;

// In the tropical semiring the weight 0 is One and infinity is Zero, which is what the case names
// refer to. With threshold 0 only paths weighing at most 1 + 0 stay, so the path through 2 and the
// final weight 3 of state 0 go. With 1.5 the limit is 2.5, which takes in 0-2-3 (weight 2) but not
// the final weight 3.
TEST(PruneTest, Thresholds) {
  // Paths: 0-1-3 weighs 1 + 0 = 1, 0-2-3 weighs 2, 0-3 final weighs 3.
  const VectorFst<StdArc> fst = MakeFst(
      4, 0,
      {{0, 1, 1, 0.5, 1}, {0, 2, 2, 1, 2}, {1, 3, 3, 0.5, 3}, {2, 4, 4, 1, 3}},
      {{3, 0}, {0, 3}});
  struct Case {
    const char* name;
    float weight_threshold;
    int state_threshold;
    const char* expected;
  };
  const Case cases[] = {
      {"One keeps only the best", 0, -1,
       "3 states, start 0\n"
       "0: final inf, eps 0/0, 1 arcs: 1:1/0.5->1\n"
       "1: final inf, eps 0/0, 1 arcs: 3:3/0.5->2\n"
       "2: final 0, eps 0/0, 0 arcs:\n"},
      {"1.5 keeps the second", 1.5, -1,
       "4 states, start 0\n"
       "0: final inf, eps 0/0, 2 arcs: 1:1/0.5->1 2:2/1->2\n"
       "1: final inf, eps 0/0, 1 arcs: 3:3/0.5->3\n"
       "2: final inf, eps 0/0, 1 arcs: 4:4/1->3\n"
       "3: final 0, eps 0/0, 0 arcs:\n"},
      {"Zero keeps all", kInf, -1,
       "4 states, start 0\n"
       "0: final 3, eps 0/0, 2 arcs: 1:1/0.5->1 2:2/1->2\n"
       "1: final inf, eps 0/0, 1 arcs: 3:3/0.5->3\n"
       "2: final inf, eps 0/0, 1 arcs: 4:4/1->3\n"
       "3: final 0, eps 0/0, 0 arcs:\n"},
      {"state threshold 0", kInf, 0, "0 states, start -1\n"},
      // The start and the best-path state 1 are taken; 2 and 3 never are.
      {"state threshold 2", kInf, 2,
       "2 states, start 0\n"
       "0: final 3, eps 0/0, 1 arcs: 1:1/0.5->1\n"
       "1: final inf, eps 0/0, 0 arcs:\n"},
  };
  for (const Case& c : cases) {
    VectorFst<StdArc> out = fst;
    Prune(&out, StdPruneOptions(c.weight_threshold, c.state_threshold));
    EXPECT_EQ(Describe(out), c.expected) << c.name;
  }
}

// No state is final, so the start is dead and every state is deleted.
TEST(PruneTest, DeadStartOrFailedDistances) {
  VectorFst<StdArc> dead = MakeFst(2, 0, {{0, 1, 1, 1, 1}});
  Prune(&dead, StdPruneOptions(1));
  EXPECT_EQ(dead.NumStates(), 0);
  // Reverse distances that failed: unchanged, with the error bit, wherever
  // the start state is.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaN weight on the arc 0->1 makes the reverse distances fail; a start on either end of that
  // arc is tried.
  for (const int start : {0, 1}) {
    VectorFst<StdArc> fst =
        MakeFst(2, start, {{0, 1, 1, nan, 1}, {1, 1, 1, 1, 0}}, {{1, 0}});
    const std::string before = Describe(fst);
    Prune(&fst, StdPruneOptions(1));
    EXPECT_EQ(Describe(fst), before) << start;
    EXPECT_TRUE(fst.Properties(kError, false)) << start;
  }
}

// The thresholds cycle through 0.5, 1, 1.5 and 0 as seed % 4 runs 1, 2, 3, 0. Each label string
// within the best weight plus the threshold must keep its exact weight, and no string may appear
// or get lighter, since removing paths can only raise the best weight of a string.
TEST(PruneTest, KeepsThePathsWithinTheThresholdOfRandomFsts) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    VectorFst<StdArc> fst = testing::RandomFst(seed);
    const testing::PathTable before = testing::Paths(fst);
    const float threshold = (seed % 4) * 0.5F;
    Prune(&fst, StdPruneOptions(threshold));
    const testing::PathTable after = testing::Paths(fst);
    const float limit = testing::BestWeight(before) + threshold;
    for (const auto& [labels, weight] : before) {
      if (weight <= limit) {
        ASSERT_EQ(after.count(labels), 1u) << "seed " << seed;
        EXPECT_EQ(after.at(labels), weight) << "seed " << seed;
      }
    }
    for (const auto& [labels, weight] : after) {
      ASSERT_EQ(before.count(labels), 1u) << "seed " << seed;
      EXPECT_GE(weight, before.at(labels)) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace nlp_fst
