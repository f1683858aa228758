/*
 * Tests StateSort on a three-state chain renumbered by the order a depth-first topological visit
 * yields, checking arcs, finals and start one by one. It also checks that an order of the wrong
 * length logs an error, sets the error property and keeps the states when errors are non-fatal,
 * and aborts by default.
 */
#include "nlp/fst/lib/state_sort.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/non_fatal_errors_for_test.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/top_order_visitor.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

// 0 -> 2 -> 1, final 1: topological order numbers them 0, 1, 2.
void MakeChain(VectorFst<StdArc>* fst) {
  for (int i = 0; i < 3; ++i) fst->AddState();
  fst->SetStart(0);
  fst->AddArc(0, StdArc(1, 1, TropicalWeight(0.5), 2));
  fst->AddArc(0, StdArc(3, 3, TropicalWeight(0.25), 2));
  fst->AddArc(2, StdArc(2, 2, TropicalWeight(1.0), 1));
  fst->SetFinal(1, TropicalWeight(2.0));
}

TEST(StateSortTest, RenumbersByTopologicalOrder) {
  VectorFst<StdArc> fst;
  MakeChain(&fst);
  std::vector<StdArc::StateId> order;
  bool acyclic = false;
  TopOrderVisitor<StdArc> visitor(&order, &acyclic);
  // For the chain the visitor yields order {0, 2, 1}, mapping old state 2 to 1 and old state 1 to
  // 2.
  DfsVisit(fst, &visitor, AnyArcFilter<StdArc>());
  ASSERT_TRUE(acyclic);
  StateSort(&fst, order);
  ASSERT_EQ(fst.NumStates(), 3);
  EXPECT_EQ(fst.Start(), 0);
  ASSERT_EQ(fst.NumArcs(0), 2u);
  ArcIterator<Fst<StdArc>> a0(fst, 0);
  EXPECT_EQ(a0.Value().ilabel, 1);
  EXPECT_EQ(a0.Value().nextstate, 1);
  a0.Next();
  EXPECT_EQ(a0.Value().ilabel, 3);
  EXPECT_EQ(a0.Value().nextstate, 1);
  ArcIterator<Fst<StdArc>> a1(fst, 1);
  EXPECT_EQ(a1.Value().ilabel, 2);
  EXPECT_EQ(a1.Value().nextstate, 2);
  EXPECT_EQ(fst.Final(2), TropicalWeight(2.0));
  // Old state 2 had no final weight and is now state 1.
  EXPECT_EQ(fst.Final(1), TropicalWeight::Zero());
  EXPECT_FALSE(fst.Properties(kError, false));
}

TEST(StateSortTest, BadOrderSizeIsAnError) {
  // While non_fatal is alive, the test expects the error to be logged and StateSort to return.
  NonFatalErrors non_fatal;
  VectorFst<StdArc> fst;
  MakeChain(&fst);
  testing::internal::CaptureStderr();
  StateSort(&fst, std::vector<StdArc::StateId>{0, 1});
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr("ERROR: StateSort: bad order vector size: 2"));
  EXPECT_TRUE(fst.Properties(kError, false));
  // The failed call leaves all three states in place.
  EXPECT_EQ(fst.NumStates(), 3);
}

TEST(StateSortDeathTest, BadOrderSizeIsFatalByDefault) {
  VectorFst<StdArc> fst;
  MakeChain(&fst);
  // An empty order for three states fails the size check.
  EXPECT_DEATH(StateSort(&fst, std::vector<StdArc::StateId>{}),
               "FATAL: StateSort: bad order vector size: 0");
}

}  // namespace
}  // namespace nlp_fst
