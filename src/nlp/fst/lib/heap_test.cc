/*
 * Tests Heap as a min-heap of states whose priorities are their distances: how keys are handed out
 * and reused after Pop and Clear, where equal priorities end up, Update moving an element in both
 * directions, and a randomized run checked against a sort. HeapFixture holds the distances
 * together with a heap whose comparator is built from them; tests change a distance and then call
 * Update with that state's key. A last test covers PruneCompare, which orders states by the sum of
 * their two distances, on states outside its vectors.
 */
#include "nlp/fst/lib/heap.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/float_weight.h"
#include "nlp/fst/lib/state_weight_compare.h"

namespace nlp_fst {
namespace {

using Compare = StateWeightCompare<int, NaturalLess<TropicalWeight>>;
using ShortestHeap = Heap<int, Compare, false>;
using PruneHeap = Heap<int, PruneCompare<int, TropicalWeight>, false>;

// Distances of states and a heap ordered by them.
struct HeapFixture {
  // distance is declared before heap, so it is built before the comparator that is constructed
  // from it.
  explicit HeapFixture(std::vector<float> d)
      : distance(d.begin(), d.end()),
        heap(Compare(distance, NaturalLess<TropicalWeight>())) {}

  std::vector<TropicalWeight> distance;
  ShortestHeap heap;
};

// With no slot reused, keys equal insertion order; state 3 has the least distance, 0.
TEST(HeapTest, KeysAreHandedOutInInsertionOrder) {
  HeapFixture f({5, 1, 4, 0, 3});
  for (int s = 0; s < 5; ++s) EXPECT_EQ(f.heap.Insert(s), s);
  EXPECT_EQ(f.heap.Top(), 3);
  EXPECT_EQ(f.heap.Size(), 5);
}

TEST(HeapTest, APoppedKeyIsReusedByTheNextInsert) {
  HeapFixture f({5, 1, 4, 0, 3, 2});
  std::vector<int> key(6, -1);
  for (int s = 0; s < 5; ++s) key[s] = f.heap.Insert(s);
  // State 3 (distance 0) leaves its slot at position 4; Insert(5) takes that slot and key[3], then
  // the pops follow distances 1 (state 1) and 2 (state 5).
  EXPECT_EQ(f.heap.Pop(), 3);
  EXPECT_EQ(f.heap.Insert(5), key[3]);
  EXPECT_EQ(f.heap.Pop(), 1);
  EXPECT_EQ(f.heap.Pop(), 5);
}

TEST(HeapTest, ClearKeepsTheSlotsAndTheirKeys) {
  HeapFixture f({2, 1, 0});
  for (int s = 0; s < 3; ++s) f.heap.Insert(s);
  std::vector<int> popped;
  while (!f.heap.Empty()) popped.push_back(f.heap.Pop());
  // Pops follow the distances 0, 1, 2 of states 2, 1, 0.
  EXPECT_EQ(popped, (std::vector<int>{2, 1, 0}));
  f.heap.Clear();
  EXPECT_TRUE(f.heap.Empty());
  std::vector<int> keys;
  // Once the pops are done, the slots hold keys 0, 1, 2 in position order, so reinsertion hands
  // them out in that order.
  for (int s = 0; s < 3; ++s) keys.push_back(f.heap.Insert(s));
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(f.heap.Top(), 2);
}

TEST(HeapTest, AnEqualPriorityRisesToTheTop) {
  HeapFixture f({1, 3, 1});
  f.heap.Insert(0);
  f.heap.Insert(1);
  EXPECT_EQ(f.heap.Top(), 0);
  // State 2 has distance 1, equal to state 0's, yet goes on top.
  f.heap.Insert(2);
  EXPECT_EQ(f.heap.Top(), 2);
}

TEST(HeapTest, UpdateMovesAnElementUpOrDown) {
  HeapFixture f({1, 2, 3, 4});
  std::vector<int> key;
  for (int s = 0; s < 4; ++s) key.push_back(f.heap.Insert(s));
  // The top with an unchanged priority stays.
  f.heap.Update(key[0], 0);
  EXPECT_EQ(f.heap.Top(), 0);
  // A lowered distance moves up to the top.
  f.distance[3] = 0.5;
  f.heap.Update(key[3], 3);
  EXPECT_EQ(f.heap.Top(), 3);
  // A raised one sinks.
  f.distance[3] = 9;
  f.heap.Update(key[3], 3);
  std::vector<int> order;
  while (!f.heap.Empty()) order.push_back(f.heap.Pop());
  // With distances 1, 2, 3 and 9, the pops come out in state order.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(HeapTest, RandomPrioritiesPopInSortedOrder) {
  // A fixed seed makes every run the same.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> value(0, 1000);
  constexpr int kStates = 2000;
  std::vector<float> d(kStates);
  for (float& x : d) x = static_cast<float>(value(rng));
  HeapFixture f(d);
  std::vector<int> key(kStates);
  for (int s = 0; s < kStates; ++s) key[s] = f.heap.Insert(s);
  // Lower a third of the distances, as a shortest-distance search does.
  for (int s = 0; s < kStates; s += 3) {
    // Lowering by up to 1000 may make a distance negative.
    f.distance[s] = f.distance[s].Value() - static_cast<float>(value(rng));
    f.heap.Update(key[s], s);
  }
  std::vector<float> expected;
  for (const TropicalWeight& w : f.distance) expected.push_back(w.Value());
  std::sort(expected.begin(), expected.end());
  std::vector<float> popped;
  while (!f.heap.Empty()) {
    // Distances are compared rather than states, because states with equal distances may pop in
    // either order.
    popped.push_back(f.distance[f.heap.Pop()].Value());
  }
  EXPECT_EQ(popped, expected);
}

TEST(PruneCompareTest, StatesBeyondEitherVectorHavePriorityZero) {
  const std::vector<TropicalWeight> idistance = {1, 2, 0};
  const std::vector<TropicalWeight> fdistance = {1.5, 0};
  const PruneCompare<int, TropicalWeight> less(idistance, fdistance);
  // Priority is idistance plus fdistance: state 1 has 2 + 0 = 2 and state 0 has 1 + 1.5 = 2.5.
  EXPECT_TRUE(less(1, 0));  // 2 + 0 before 1 + 1.5.
  EXPECT_FALSE(less(0, 1));
  // State 2 lies beyond the final distances, 3 and -1 beyond both.
  for (int beyond : {2, 3, -1}) {
    SCOPED_TRACE(beyond);
    // State 0 goes before each out-of-range state, none of them goes before it, and out-of-range
    // states tie with one another.
    EXPECT_TRUE(less(0, beyond));
    EXPECT_FALSE(less(beyond, 0));
    EXPECT_FALSE(less(beyond, 3));
    EXPECT_FALSE(less(3, beyond));
  }

  // States 3 and 2 tie, and 0 outranks both.
  PruneHeap heap(less);
  heap.Insert(3);
  heap.Insert(2);
  heap.Insert(0);
  EXPECT_EQ(heap.Pop(), 0);
  // 2 rose above the equal 3 when inserted; the sift-down after the pop
  // leaves two equal states as they stand.
  EXPECT_EQ(heap.Pop(), 2);
  EXPECT_EQ(heap.Pop(), 3);
}

}  // namespace
}  // namespace nlp_fst
