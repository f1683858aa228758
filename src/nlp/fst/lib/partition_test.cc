/*
 * Tests the order and bookkeeping of the partition's class lists. SplitGroups runs table cases of
 * one split group on a single class 0. It checks the list after marking, both classes after
 * FinalizeSplit, class ids, sizes and the queued new id, then a second group. Move checks
 * relinking when an element goes to its own front, leaves as head and leaves as tail. Members
 * reads a class by following Head and next, so each expectation fixes the list order as well as
 * membership.
 */
#include "nlp/fst/lib/partition.h"

#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/queue.h"

namespace nlp_fst {
namespace {

// Walks class c from its head. The order matters because marking and moving reorder the list.
std::vector<int> Members(const Partition<int>& partition, int c) {
  std::vector<int> members;
  for (auto* e = partition.Head(c); e != nullptr; e = e->next) {
    members.push_back(e->id);
  }
  return members;
}

// One class 0 whose list reads `list`, then the marks of one split group.
struct SplitCase {
  const char* name;
  std::vector<int> list;
  std::vector<int> marks;
  std::vector<int> marked_list;  // Class 0's list after the marks.
  std::vector<int> kept;         // Class 0 after FinalizeSplit.
  std::vector<int> split_off;    // The new class 1 (queued), if any.
};

// Each expected list follows from moving every mark to the front. In "two of five", marks 1 then 3
// give 3 1 0 2 4, and the two marked members, fewer than the three unmarked, become class 1.
TEST(PartitionTest, SplitGroups) {
  const std::vector<SplitCase> cases = {
      {"single member", {4}, {4}, {4}, {4}, {}},
      {"all marked", {0, 1, 2}, {2, 0, 1}, {1, 0, 2}, {1, 0, 2}, {}},
      {"two of five",
       {0, 1, 2, 3, 4},
       {1, 3},
       {3, 1, 0, 2, 4},
       {0, 2, 4},
       {3, 1}},
      {"three of five",
       {0, 1, 2, 3, 4},
       {1, 3, 4},
       {4, 3, 1, 0, 2},
       {4, 3, 1},
       {0, 2}},
      {"tie", {0, 1, 2, 3}, {3, 0}, {0, 3, 1, 2}, {1, 2}, {0, 3}},
      {"x then y", {0, 1, 2, 3}, {1, 3}, {3, 1, 0, 2}, {0, 2}, {3, 1}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Partition<int> partition;
    partition.Initialize(5);
    const int cls = partition.AddClass();
    // AddToClass prepends, so adding in reverse makes the list read as given.
    for (auto it = c.list.rbegin(); it != c.list.rend(); ++it) {
      partition.AddToClass(*it, cls);
    }
    ASSERT_EQ(Members(partition, 0), c.list);
    for (const int e : c.marks) partition.SplitOn(e);
    EXPECT_EQ(Members(partition, 0), c.marked_list);
    LifoQueue queue;
    partition.FinalizeSplit(&queue);
    EXPECT_EQ(Members(partition, 0), c.kept);
    EXPECT_EQ(partition.ClassSize(0), static_cast<int>(c.kept.size()));
    // A single member or a fully marked class splits nothing: there is still one class and the
    // queue is empty.
    if (c.split_off.empty()) {
      EXPECT_EQ(partition.NumClasses(), 1);
      EXPECT_TRUE(queue.Empty());
      continue;
    }
    ASSERT_EQ(partition.NumClasses(), 2);
    EXPECT_EQ(Members(partition, 1), c.split_off);
    EXPECT_EQ(partition.ClassSize(1), static_cast<int>(c.split_off.size()));
    // Only the moved side is relabelled, yet every element must report its new class.
    for (const int e : c.split_off) EXPECT_EQ(partition.ClassId(e), 1);
    for (const int e : c.kept) EXPECT_EQ(partition.ClassId(e), 0);
    // The cut in FinalizeSplit must clear the back link of the part that now starts a list.
    EXPECT_EQ(partition.Head(0)->prev, nullptr);
    EXPECT_EQ(partition.Head(1)->prev, nullptr);
    ASSERT_FALSE(queue.Empty());
    EXPECT_EQ(queue.Head(), 1);
    queue.Dequeue();
    EXPECT_TRUE(queue.Empty());
    // A second group starts clean: marking the whole new class splits
    // nothing.
    for (const int e : c.split_off) partition.SplitOn(e);
    partition.FinalizeSplit(&queue);
    EXPECT_EQ(partition.NumClasses(), 2);
  }
}

TEST(PartitionTest, Move) {
  Partition<int> partition;
  partition.Initialize(4);
  partition.AllocateClasses(2);
  // Prepending 3, 2, 1, 0 gives the list 0 1 2 3.
  for (const int e : {3, 2, 1, 0}) partition.AddToClass(e, 0);
  partition.Move(2, 0);  // Into its own class: only to the front.
  EXPECT_EQ(Members(partition, 0), (std::vector<int>{2, 0, 1, 3}));
  EXPECT_EQ(partition.ClassSize(0), 4);
  partition.Move(2, 1);  // The head leaves: its successor heads.
  partition.Move(3, 1);  // The last leaves.
  EXPECT_EQ(Members(partition, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(Members(partition, 1), (std::vector<int>{3, 2}));
  EXPECT_EQ(partition.ClassSize(0), 2);
  EXPECT_EQ(partition.ClassSize(1), 2);
  EXPECT_EQ(partition.ClassId(3), 1);
  // Class 0 now ends after its second member, so the old link from 1 to 3 was cleared.
  EXPECT_EQ(partition.Head(0)->next->next, nullptr);
  // The second member links back to the head.
  EXPECT_EQ(partition.Head(1)->next->prev, partition.Head(1));
}

}  // namespace
}  // namespace nlp_fst
