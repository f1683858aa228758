/*
 * Tests the partition used by state merging, StateComparator under each flag combination, and
 * MergeStates. Partitions are built with Fill, whose member order decides each class head, and
 * read back with Members. The merge tests check a hand-traced collapse onto the head and the case
 * with no start state. They also check that singleton classes keep the paths of twenty random FSTs
 * and that Gallic arc weights pass through unchanged.
 */
#include "nlp/fst/lib/state_merge.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/partition.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;

// The members of class c in list order.
std::vector<int> Members(const Partition<int>& partition, int c) {
  std::vector<int> members;
  // Walks the list from the head through next, so the result starts with the head.
  for (auto* e = partition.Head(c); e != nullptr; e = e->next) {
    members.push_back(e->id);
  }
  return members;
}

// A partition with the given classes, each filled in order (so the last
// listed member is the head).
void Fill(const std::vector<std::vector<int>>& classes, int n,
          Partition<int>* partition) {
  partition->Initialize(n);
  for (const std::vector<int>& members : classes) {
    // The tests assume that class k of the list gets index k.
    const int c = partition->AddClass();
    for (const int s : members) partition->AddToClass(s, c);
  }
}

TEST(PartitionTest, InitializeAndFill) {
  Partition<int> partition;
  partition.Initialize(0);
  EXPECT_EQ(partition.NumElements(), 0);
  EXPECT_EQ(partition.NumClasses(), 0);
  partition.AllocateClasses(0);
  EXPECT_EQ(partition.NumClasses(), 0);

  partition.Initialize(4);
  EXPECT_EQ(partition.NumElements(), 4);
  // An element not yet added to any class has class id -1.
  EXPECT_EQ(partition.ClassId(3), -1);
  partition.AllocateClasses(2);
  // AllocateClasses(2) creates classes 0 and 1, so the next AddClass returns 2.
  EXPECT_EQ(partition.AddClass(), 2);
  partition.AddToClass(3, 1);
  partition.AddToClass(0, 1);
  partition.AddToClass(2, 2);
  // Members are pushed at the front: 3 was added before 0, yet 0 now heads class 1.
  EXPECT_EQ(Members(partition, 1), (std::vector<int>{0, 3}));
  // The list is doubly linked: the second member's prev is the head.
  EXPECT_EQ(partition.Head(1)->next->prev, partition.Head(1));
  EXPECT_EQ(partition.ClassSize(1), 2);
  EXPECT_EQ(partition.ClassId(0), 1);
  // An allocated class with no members has a null head and size 0; element 1 is never assigned.
  EXPECT_EQ(partition.Head(0), nullptr);
  EXPECT_EQ(partition.ClassSize(0), 0);
}

TEST(StateComparatorTest, Flags) {
  // States 1 and 2 have equal final weights and arc counts; their arcs
  // differ in output label and weight only. State 3 differs by arc label,
  // state 4 by final weight -0.
  const VectorFst<StdArc> fst = MakeFst(
      5, 0,
      {{1, 1, 1, 1, 0}, {2, 1, 9, 5, 0}, {3, 2, 2, 1, 0}, {4, 1, 1, 1, 0}},
      {{1, 0}, {2, 0}, {3, 0}, {4, -0.0F}});
  Partition<int> partition;
  Fill({{0}, {1, 2, 3, 4}}, 5, &partition);
  using Comparator = StateComparator<StdArc>;
  struct Case {
    uint32_t flags;
    int x;
    int y;
    bool equivalent;
  };
  // Flags 1, 2 and 4 select final, arc count and arcs. {7, 1, 2} ties because only the output
  // label and weight differ. {5, 1, 3} and {4, 1, 3} tie because the arcs are skipped without 2.
  // {4, 0, 1} ties although state 0 has no arcs and another final weight. {1, 1, 4} splits on the
  // hashes of 0 and -0, and {2, 0, 1} splits on 0 versus 1 arcs.
  const Case cases[] = {
      {7, 1, 2, true}, {7, 1, 3, false}, {5, 1, 3, true},  {4, 1, 3, true},
      {4, 0, 1, true}, {1, 1, 4, false}, {2, 0, 1, false}, {3, 1, 3, true},
  };
  for (const Case& c : cases) {
    const Comparator less(fst, partition, c.flags);
    // Under a strict weak order two states are equivalent when neither comes before the other.
    const bool equivalent = !less(c.x, c.y) && !less(c.y, c.x);
    EXPECT_EQ(equivalent, c.equivalent)
        << "flags " << c.flags << " states " << c.x << ", " << c.y;
  }
  // Final weights 0 and -0 fall into different classes of a map.
  std::map<int, int, Comparator> classes(
      Comparator(fst, partition, Comparator::kCompareFinal));
  for (const int s : {1, 2, 3, 4}) classes.emplace(s, 0);
  // States 1, 2 and 3 share one key, and state 4 takes the other.
  EXPECT_EQ(classes.size(), 2u);
}

TEST(MergeStatesTest, EquivalentStatesCollapseIntoTheHead) {
  // p = 1 and q = 2 are equivalent; q is the start and 3 leads to q.
  VectorFst<StdArc> fst = MakeFst(4, 2,
                                  {{1, 5, 5, 1, 0},
                                   {2, 5, 5, 1, 0},
                                   {2, 3, 3, 0.5, 3},
                                   {1, 3, 3, 0.5, 3},
                                   {3, 4, 4, 2, 2}},
                                  {{0, 0}});
  Partition<int> partition;
  // Class 1 is [1, 2] with head 1.
  Fill({{0}, {2, 1}, {3}}, 4, &partition);
  ASSERT_EQ(Members(partition, 1), (std::vector<int>{1, 2}));
  // State 1 keeps its arcs with their targets mapped to heads, and state 2's arcs are appended
  // after them. State 3's arc to 2 now goes to 1, and the start moves from 2 to 1. Connect then
  // drops the unreachable state 2 and renumbers 3 as 2.
  MergeStates(partition, &fst);
  EXPECT_EQ(Describe(fst),
            "3 states, start 1\n"
            "0: final 0, eps 0/0, 0 arcs:\n"
            "1: final inf, eps 0/0, 4 arcs: 5:5/1->0 3:3/0.5->2 5:5/1->0 "
            "3:3/0.5->2\n"
            "2: final inf, eps 0/0, 1 arcs: 4:4/2->1\n");
}

TEST(MergeStatesTest, WithoutStartMergesAndKeepsTheStates) {
  // A start of -1 means no start state.
  VectorFst<StdArc> fst =
      MakeFst(3, -1, {{1, 5, 5, 1, 0}, {2, 5, 5, 1, 0}}, {{0, 0}});
  Partition<int> partition;
  Fill({{0}, {2, 1}}, 3, &partition);
  MergeStates(partition, &fst);
  EXPECT_EQ(fst.NumStates(), 3);
  EXPECT_EQ(fst.Start(), kNoStateId);
  // State 1 holds its own arc and the one appended from state 2.
  EXPECT_EQ(fst.NumArcs(1), 2u);
}

TEST(MergeStatesTest, SingletonClassesKeepEveryLiveState) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    VectorFst<StdArc> fst = testing::RandomFst(seed);
    const testing::PathTable before = testing::Paths(fst);
    Partition<int> partition;
    partition.Initialize(fst.NumStates());
    for (int s = 0; s < fst.NumStates(); ++s) {
      // Each state is alone in a fresh class, so every arc keeps its target and only Connect can
      // change the FST; the path sets must match.
      partition.AddToClass(s, partition.AddClass());
    }
    MergeStates(partition, &fst);
    EXPECT_TRUE(testing::SamePaths(before, testing::Paths(fst)))
        << "seed " << seed;
  }
}

TEST(MergeStatesTest, GallicArcsCarryTheirStrings) {
  VectorFst<LeftGallicArc> fst;
  for (int s = 0; s < 3; ++s) fst.AddState();
  fst.SetStart(0);
  const LeftGallicWeight w(StringWeight<int, kLeftString>(7), 1);
  fst.AddArc(0, LeftGallicArc(1, 1, w, 1));
  fst.AddArc(0, LeftGallicArc(2, 2, w, 2));
  fst.SetFinal(1, LeftGallicWeight::One());
  fst.SetFinal(2, LeftGallicWeight::One());
  Partition<int> partition;
  // States 1 and 2 form one class headed by 1; state 2 has no arcs, so only the targets of state
  // 0's arcs change.
  Fill({{0}, {2, 1}}, 3, &partition);
  MergeStates(partition, &fst);
  // Connect drops state 2, which nothing reaches after the redirect.
  ASSERT_EQ(fst.NumStates(), 2);
  ASSERT_EQ(fst.NumArcs(0), 2u);
  for (ArcIterator<Fst<LeftGallicArc>> aiter(fst, 0); !aiter.Done();
       aiter.Next()) {
    EXPECT_EQ(aiter.Value().nextstate, 1);
    // Only nextstate is rewritten, so the string-carrying Gallic weight stays as it was.
    EXPECT_EQ(aiter.Value().weight, w);
  }
}

}  // namespace
}  // namespace nlp_fst
