/*
 * Tests both ShortestDistance entry points over tropical weights, where Plus takes the minimum,
 * Times adds and Zero is infinity. Each test checks one of these against hand-traced results:
 * distance values, the one-element non-member vector that signals failure, the empty result
 * without a start state, the first_path early stop, and a brute-force path oracle on random FSTs.
 * Small helpers turn weight vectors into floats so that plain vector equality can compare them,
 * infinities included.
 */
#include "nlp/fst/lib/shortest_distance.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::MakeFst;

// The value of tropical Zero, expected for states a run covered but never improved.
constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<float> Values(const std::vector<TropicalWeight>& weights) {
  std::vector<float> values;
  for (const TropicalWeight& w : weights) values.push_back(w.Value());
  return values;
}

// The failure shape the header documents: exactly one entry, and that entry is not a member.
bool IsBad(const std::vector<TropicalWeight>& distance) {
  return distance.size() == 1 && !distance[0].Member();
}

TEST(ShortestDistanceTest, Values) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    bool reverse;
    std::vector<float> expected;
  };
  // With d = kDelta, the two parallel cases straddle the threshold: 1 - d/2 is NearlyEqual to 1,
  // so the relaxation skips it, while 1 - 2d is propagated.
  const float d = kDelta;
  // Worked "reverse chain": state 2 gets its final 0.5; state 1 gets min(final 4, 2 + 0.5) = 2.5;
  // state 0 gets 1 + 2.5 = 3.5. In "positive cycle" the return arc offers 0 the value 2, which is
  // no better than 0, so the run ends.
  const Case cases[] = {
      {"start without arcs", MakeFst(3, 0, {}), false, {0}},
      // Touched states are covered; those never improved stay Zero.
      {"zero arc", MakeFst(3, 0, {{0, 1, 1, kInf, 2}}), false, {0, kInf, kInf}},
      // The later parallel arc is better by less than delta: no change.
      {"parallel within delta",
       MakeFst(2, 0, {{0, 1, 1, 1, 1}, {0, 2, 2, 1 - d / 2, 1}}),
       false,
       {0, 1}},
      {"parallel beyond delta",
       MakeFst(2, 0, {{0, 1, 1, 1, 1}, {0, 2, 2, 1 - 2 * d, 1}}),
       false,
       {0, 1 - 2 * d}},
      {"positive cycle",
       MakeFst(2, 0, {{0, 1, 1, 1, 1}, {1, 1, 1, 1, 0}}),
       false,
       {0, 1}},
      {"reverse final without arcs",
       MakeFst(1, 0, {}, {{0, 2.5}}),
       true,
       {2.5}},
      {"reverse no finals", MakeFst(2, 0, {{0, 1, 1, 1, 1}}), true, {}},
      {"reverse chain",
       MakeFst(3, 0, {{0, 1, 1, 1, 1}, {1, 1, 1, 2, 2}}, {{2, 0.5}, {1, 4}}),
       true,
       {3.5, 2.5, 0.5}},
  };
  for (const Case& c : cases) {
    // Seeded with stale values so each case shows the call replaces the vector instead of
    // appending to it or keeping entries past the touched states.
    std::vector<TropicalWeight> distance = {7, 7, 7, 7, 7};
    ShortestDistance(c.fst, &distance, c.reverse, kDelta);
    EXPECT_EQ(Values(distance), c.expected) << c.name;
  }
}

TEST(ShortestDistanceTest, FailuresGiveTheOneElementBadVector) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float minus_inf = -kInf;
  VectorFst<StdArc> error_fst = MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{1, 0}});
  error_fst.SetProperties(kError, kError);
  VectorFst<StdArc> error_no_start = MakeFst(1, -1, {});
  error_no_start.SetProperties(kError, kError);
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
  };
  // In the negative cycle, 1 -> 2 -> 1 weighs -2 + 0.5 = -1.5, so every turn improves both states
  // until the per-state enqueue bound stops the run.
  const Case cases[] = {
      {"nan arc", MakeFst(2, 0, {{0, 1, 1, nan, 1}}, {{1, 0}})},
      {"-inf arc", MakeFst(2, 0, {{0, 1, 1, minus_inf, 1}}, {{1, 0}})},
      {"error property", error_fst},
      {"error without start", error_no_start},
      // Each turn lowers the distances: bounded, then bad.
      {"negative cycle",
       MakeFst(3, 0, {{0, 1, 1, 1, 1}, {1, 1, 1, -2, 2}, {2, 1, 1, 0.5, 1}},
               {{2, 0}})},
  };
  for (const Case& c : cases) {
    // Every failure must give the bad vector in reverse mode as well as forward.
    for (const bool reverse : {false, true}) {
      std::vector<TropicalWeight> distance;
      ShortestDistance(c.fst, &distance, reverse, kDelta);
      EXPECT_TRUE(IsBad(distance)) << c.name << " reverse " << reverse;
    }
  }
}

TEST(ShortestDistanceTest, NoStartStateGivesNothingForward) {
  std::vector<TropicalWeight> distance = {1};
  ShortestDistance(MakeFst(2, -1, {{0, 1, 1, 1, 1}}, {{1, 0}}), &distance,
                   false, kDelta);
  // Forward, the run returns before touching anything, and the vector was already cleared on
  // construction, so the stale 1 is gone.
  EXPECT_TRUE(distance.empty());
  // Reversed, the new start reaches the final state and what leads to it.
  ShortestDistance(MakeFst(2, -1, {{0, 1, 1, 1, 1}}, {{1, 0}}), &distance, true,
                   kDelta);
  // State 1's final weight 0 gives it 0; state 0 reaches it over the arc of weight 1.
  EXPECT_EQ(Values(distance), (std::vector<float>{1, 0}));
}

// Tropical weight has the path property, so first_path is allowed here. The run stops when it
// dequeues the final state 1, before relaxing 1's arcs, so state 2 is never covered.
TEST(ShortestDistanceTest, FirstPathStopsAtTheFirstFinalState) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, 1, 1, 1, 1}, {1, 1, 1, 1, 2}}, {{1, 0}});
  for (const bool first_path : {true, false}) {
    std::vector<TropicalWeight> distance;
    AutoQueue queue(fst, &distance, AnyArcFilter<StdArc>());
    const ShortestDistanceOptions<StdArc, AutoQueue, AnyArcFilter<StdArc>> opts(
        &queue, AnyArcFilter<StdArc>(), kNoStateId, kDelta, first_path);
    ShortestDistance(fst, &distance, opts);
    const std::vector<float> expected =
        first_path ? std::vector<float>{0, 1} : std::vector<float>{0, 1, 2};
    EXPECT_EQ(Values(distance), expected);
  }
}

// Entries beyond the result count as Zero.
float At(const std::vector<TropicalWeight>& distance, size_t s) {
  // Entries past the end are taken as infinity, since the result covers only the states the run
  // touched.
  return s < distance.size() ? distance[s].Value() : kInf;
}

TEST(ShortestDistanceTest, MatchesThePathOracleOnRandomFsts) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    testing::RandomFstOptions opts;
    opts.nstates = 6;
    opts.narcs = 10;
    VectorFst<StdArc> fst = testing::RandomFst(seed, opts);
    // Half with properties computed (a top order), half with none stored.
    if (seed % 2 == 0) {
      fst.SetProperties(kExpanded | kMutable, kFstProperties);
    } else {
      uint64_t known = 0;
      fst.SetProperties(ComputeProperties(fst, kFstProperties, &known, false),
                        kFstProperties);
    }
    for (const bool reverse : {false, true}) {
      std::vector<TropicalWeight> distance;
      ShortestDistance(fst, &distance, reverse, kDelta);
      const std::vector<float> expected = testing::BruteDistances(fst, reverse);
      for (size_t s = 0; s < expected.size(); ++s) {
        const float got = At(distance, s);
        // Exact equality comes first because two infinities would give NaN when subtracted; the
        // tolerance allows for a different order of additions.
        EXPECT_TRUE(got == expected[s] || std::fabs(got - expected[s]) < 1e-4)
            << got << " != " << expected[s] << "seed " << seed << " reverse "
            << reverse << " state " << s;
      }
    }
  }
}

// Forward: 2 gets 1, 1 gets 1 + 0.25 = 1.25 rather than 3, and 3 gets min(1 + 2, 1.25 + 5) = 3.
// Reverse: 3 gets 1, 2 gets 2 + 1 = 3, 1 gets 0.5 + 3 = 3.5, and 0 gets min(3 + 3.5, 1 + 3) = 4.
TEST(ShortestDistanceTest, CyclicFstsSettleOnTheBestDistances) {
  // A weighted cycle off a chain: the component queue, shortest first.
  VectorFst<StdArc> fst = MakeFst(4, 0,
                                  {{0, 1, 1, 3, 1},
                                   {0, 1, 1, 1, 2},
                                   {1, 1, 1, 0.5, 2},
                                   {2, 1, 1, 0.25, 1},
                                   {2, 1, 1, 2, 3},
                                   {1, 1, 1, 5, 3}},
                                  {{3, 1}});
  std::vector<TropicalWeight> distance;
  ShortestDistance(fst, &distance, false, kDelta);
  EXPECT_EQ(Values(distance), (std::vector<float>{0, 1.25, 1, 3}));
  ShortestDistance(fst, &distance, true, kDelta);
  EXPECT_EQ(Values(distance), (std::vector<float>{4, 3.5, 3, 1}));
}

}  // namespace
}  // namespace nlp_fst
