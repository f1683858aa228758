#include "nlp/fst/lib/rmepsilon.h"

#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/project.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/shortest_path.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;

bool HasEpsilonArcs(const Fst<StdArc>& fst) {
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      if (aiter.Value().ilabel == 0 && aiter.Value().olabel == 0) return true;
    }
  }
  return false;
}

TEST(RmEpsilonTest, SmallCases) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    const char* expected;
  };
  const Case cases[] = {
      // Without epsilons: arcs come back reversed, equal ones merged, and
      // the unreachable state 3 loses its arcs and is trimmed.
      {"no epsilons",
       MakeFst(4, 0,
               {{0, 1, 1, 2, 1},
                {0, 2, 2, 1, 1},
                {0, 1, 1, 1.5, 1},
                {3, 1, 1, 1, 1}},
               {{1, 0}}),
       "2 states, start 0\n"
       "0: final inf, eps 0/0, 2 arcs: 2:2/1->1 1:1/1.5->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
      // Two epsilon paths to state 2 (weights 1 and 3): its arc is copied
      // once with the lighter; the final weight passes through too.
      {"two epsilon paths",
       MakeFst(4, 0,
               {{0, 0, 0, 1, 2},
                {0, 0, 0, 2, 1},
                {1, 0, 0, 1, 2},
                {2, 5, 6, 0.5, 3}},
               {{3, 0}, {2, 4}}),
       "2 states, start 0\n"
       "0: final 5, eps 0/0, 1 arcs: 5:6/1.5->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
      // An epsilon cycle of weight 0; (0, x) arcs are labelled, not followed.
      {"epsilon cycle",
       MakeFst(3, 0, {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 0}, {1, 0, 7, 1, 2}},
               {{2, 0}}),
       "2 states, start 0\n"
       "0: final inf, eps 1/0, 1 arcs: 0:7/1->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
      {"no start", MakeFst(2, -1, {{0, 0, 0, 1, 1}}, {{1, 0}}),
       "2 states, start -1\n"
       "0: final inf, eps 1/1, 1 arcs: 0:0/1->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
  };
  for (const Case& c : cases) {
    VectorFst<StdArc> fst = c.fst;
    RmEpsilon(&fst);
    EXPECT_EQ(Describe(fst), c.expected) << c.name;
  }
}

TEST(RmEpsilonTest, ClosureWalkNeverReadsAnotherClosuresDistances) {
  // 4 is an epsilon successor of 0, so its closure runs first and gives 2
  // the distance 5. From 0 the epsilon path through 1 reaches 2 over an arc
  // of weight Zero, so 0's own run never touches 2: 0 must get the arc of 2
  // weighted through 4 (3 + 5 + 1), not by the 5 left from 4's run.
  const float inf = std::numeric_limits<float>::infinity();
  VectorFst<StdArc> fst = MakeFst(5, 0,
                                  {{0, 0, 0, inf, 1},
                                   {1, 0, 0, 0, 2},
                                   {2, 1, 1, 1, 3},
                                   {0, 0, 0, 3, 4},
                                   {0, 2, 2, 0, 4},
                                   {4, 0, 0, 5, 2}},
                                  {{3, 0}});
  const testing::PathTable before = testing::Paths(fst);
  RmEpsilon(&fst);
  EXPECT_TRUE(testing::SamePaths(before, testing::Paths(fst)));
}

TEST(RmEpsilonTest, KeepsTheRelationOfRandomFsts) {
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    testing::RandomFstOptions opts;
    opts.nstates = 6;
    opts.narcs = 10;
    opts.epsilon_share = 0.5F;
    VectorFst<StdArc> fst = testing::RandomFst(seed, opts);
    // Stored properties: none, all computed, or top sorted and acyclic.
    uint64_t known = 0;
    switch (seed % 3) {
      case 0:
        fst.SetProperties(kExpanded | kMutable, kFstProperties);
        break;
      case 1:
        fst.SetProperties(ComputeProperties(fst, kFstProperties, &known, false),
                          kFstProperties);
        break;
      default:
        fst.SetProperties(kExpanded | kMutable | kAcyclic | kNotTopSorted,
                          kFstProperties);
        break;
    }
    const testing::PathTable before = testing::Paths(fst);
    RmEpsilon(&fst);
    EXPECT_TRUE(testing::SamePaths(before, testing::Paths(fst)))
        << "seed " << seed;
    EXPECT_FALSE(HasEpsilonArcs(fst)) << "seed " << seed;
    EXPECT_FALSE(fst.Properties(kError, false)) << "seed " << seed;
    EXPECT_TRUE(
        CompatProperties(fst.Properties(kFstProperties, false),
                         ComputeProperties(fst, kFstProperties, &known, false)))
        << "seed " << seed;
  }
}

TEST(RmEpsilonTest, CyclicRandomFstsKeepTheirAcyclicPart) {
  // Epsilon cycles of positive weight: the relation of the paths without
  // cycles cannot be listed, but the best path must not change.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    testing::RandomFstOptions opts;
    opts.acyclic = false;
    opts.epsilon_share = 0.6F;
    VectorFst<StdArc> fst = testing::RandomFst(seed, opts);
    for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
      for (MutableArcIterator<VectorFst<StdArc>> aiter(&fst, siter.Value());
           !aiter.Done(); aiter.Next()) {
        StdArc arc = aiter.Value();
        arc.weight = std::fabs(arc.weight.Value()) + 0.25F;
        aiter.SetValue(arc);
      }
    }
    VectorFst<StdArc> best_before;
    ShortestPath(fst, &best_before);
    RmEpsilon(&fst);
    EXPECT_FALSE(HasEpsilonArcs(fst)) << "seed " << seed;
    VectorFst<StdArc> best_after;
    ShortestPath(fst, &best_after);
    EXPECT_EQ(testing::BestWeight(testing::Paths(best_before)),
              testing::BestWeight(testing::Paths(best_after)))
        << "seed " << seed;
  }
}

TEST(RmEpsilonTest, RewriteTailReadsTheBestString) {
  // A lattice whose best path writes 8 ε 9 (the others weigh more).
  const VectorFst<StdArc> lattice = MakeFst(4, 0,
                                            {{0, 1, 7, 1, 1},
                                             {0, 1, 8, 0.5, 1},
                                             {1, 2, 0, 0.25, 2},
                                             {1, 2, 5, 2, 2},
                                             {2, 3, 9, 0, 3},
                                             {0, 4, 4, 3, 3}},
                                            {{3, 0.5}});
  VectorFst<StdArc> path;
  ShortestPath(lattice, &path);
  ASSERT_EQ(path.NumStates(), 4);  // Three arcs, numbered from the final.
  EXPECT_EQ(path.Start(), 3);
  EXPECT_NE(path.Final(0), TropicalWeight::Zero());
  ProjectMapper<StdArc> mapper(kProjectOutput);
  ArcMap(&path, &mapper);
  RmEpsilon(&path);
  const testing::PathTable table = testing::Paths(path);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.begin()->first.second, (std::vector<int>{8, 9}));
  EXPECT_EQ(table.begin()->second, 1.25F);
  EXPECT_EQ(path.NumStates(), 3);
}

TEST(RmEpsilonTest, FailuresSetTheErrorBit) {
  FLAGS_fst_error_fatal = false;
  // Stored "acyclic" (not "top sorted") but an epsilon cycle.
  VectorFst<StdArc> fst =
      MakeFst(2, 0, {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 0}}, {{1, 0}});
  fst.SetProperties(kAcyclic | kNotTopSorted, kFstProperties & ~kMutable);
  const std::string before = Describe(fst);
  ::testing::internal::CaptureStderr();
  RmEpsilon(&fst);
  // The epsilon queue notices the bad bit first and only warns.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "WARNING: AutoQueue: stored acyclic property is wrong; analysing "
            "components\n"
            "ERROR: RmEpsilon: inconsistent acyclic property bit\n");
  FLAGS_fst_error_fatal = true;
  EXPECT_EQ(Describe(fst), before);
  EXPECT_TRUE(fst.Properties(kError, false));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  VectorFst<StdArc> bad =
      MakeFst(3, 0, {{0, 0, 0, nan, 1}, {1, 1, 1, 1, 2}}, {{2, 0}});
  RmEpsilon(&bad);
  EXPECT_TRUE(bad.Properties(kError, false));
  EXPECT_FALSE(HasEpsilonArcs(bad));
}

}  // namespace
}  // namespace nlp_fst
