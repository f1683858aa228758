/*
 * Checks Reverse against hand-written results for an empty input, a lone final start and an input
 * without a start. Checks that the error and acyclic bits carry over. Compares the path tables of
 * 40 random FSTs with those of their reversals, with labels read backwards.
 */
#include "nlp/fst/lib/reverse.h"

#include <algorithm>

#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;

TEST(ReverseTest, SmallCases) {
  struct Case {
    const char* name;
    VectorFst<StdArc> input;
    const char* expected;
  };
  // An empty input still yields the single super state. With no start, no state becomes final, but
  // arcs are still reversed: the arc 0->1 with 3:4/1 becomes 2->1, and final state 1 with weight
  // 0.5 gives the super arc 0:0/0.5->2.
  const Case cases[] = {
      {"no states", VectorFst<StdArc>(),
       "1 states, start 0\n0: final inf, eps 0/0, 0 arcs:\n"},
      {"single final start", MakeFst(1, 0, {}, {{0, 2.5}}),
       "2 states, start 0\n"
       "0: final inf, eps 1/1, 1 arcs: 0:0/2.5->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
      {"no start", MakeFst(2, -1, {{0, 3, 4, 1, 1}}, {{1, 0.5}}),
       "3 states, start 0\n"
       "0: final inf, eps 1/1, 1 arcs: 0:0/0.5->2\n"
       "1: final inf, eps 0/0, 0 arcs:\n"
       "2: final inf, eps 0/0, 1 arcs: 3:4/1->1\n"},
  };
  for (const Case& c : cases) {
    VectorFst<StdReverseArc> reversed;
    Reverse(c.input, &reversed);
    EXPECT_EQ(Describe(reversed), c.expected) << c.name;
  }
}

TEST(ReverseTest, CarriesErrorAndCycleBits) {
  VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 1, 1}}, {{1, 0}});
  fst.SetProperties(kError | kAcyclic, kError | kAcyclic);
  VectorFst<StdReverseArc> reversed;
  Reverse(fst, &reversed);
  EXPECT_EQ(reversed.Properties(kError | kAcyclic, false), kError | kAcyclic);
}

TEST(ReverseTest, ReversesEveryPathOfRandomFsts) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const VectorFst<StdArc> fst = testing::RandomFst(seed);
    testing::PathTable expected;
    // Each path's label sequences are reversed while its weight is kept, since the tropical weight
    // is its own reverse.
    for (const auto& entry : testing::Paths(fst)) {
      testing::LabelPair labels = entry.first;
      std::reverse(labels.first.begin(), labels.first.end());
      std::reverse(labels.second.begin(), labels.second.end());
      expected[labels] = entry.second;
    }
    VectorFst<StdReverseArc> reversed;
    Reverse(fst, &reversed);
    EXPECT_TRUE(testing::SamePaths(expected, testing::Paths(reversed)))
        << "seed " << seed;
  }
}

}  // namespace
}  // namespace nlp_fst
