/*
 * Checks the composition state table in two forms, one keyed on a single char filter state and one
 * on a paren pair state. Ids are handed out densely in order of first lookup. Tuples that share a
 * ComposeHash value still get different ids. The pair filter state's hash feeds into the tuple
 * hash. A copied table keeps every id and the next free id, then grows apart from its source.
 */
#include "nlp/fst/lib/compose_state_table.h"

#include "gtest/gtest.h"

namespace nlp_fst {
namespace {

using Table = GenericComposeStateTable<StdArc, CharFilterState>;
using Tuple = Table::StateTuple;
using PTable = GenericComposeStateTable<StdArc, ParenFilterState>;
using PTuple = PTable::StateTuple;

// fs is narrowed to signed char, so a -1 passed here stays -1 in the filter state.
Tuple T3(int s1, int s2, int fs) {
  return Tuple(s1, s2, CharFilterState(static_cast<signed char>(fs)));
}

TEST(ComposeStateTableTest, IdsAreDenseInOrderOfFirstLookup) {
  Table table;
  EXPECT_EQ(0, table.FindState(T3(3, 4, 0)));
  EXPECT_EQ(0, table.FindState(T3(3, 4, 0)));
  EXPECT_EQ(1, table.Size());
  // Tuples differing only in the filter state are different states.
  EXPECT_EQ(1, table.FindState(T3(3, 4, 1)));
  EXPECT_EQ(3, table.Tuple(0).state_id1);
  EXPECT_EQ(1, table.Tuple(1).filter_state.GetState());
  // FindId with insert set to false reports a missing tuple as -1 and adds nothing, which is why
  // the size is still 2 below.
  EXPECT_EQ(-1, table.FindId(T3(9, 9, 0), false));
  EXPECT_EQ(2, table.Size());
}

TEST(ComposeStateTableTest, EqualHashesAreToldApart) {
  ComposeHash<Tuple> hash;
  // 7853 + 0 * 7853 and 0 + 1 * 7853 give the same hash, so the table below must compare whole
  // tuples and not stop at the hash.
  EXPECT_EQ(7853U, hash(T3(7853, 0, 0)));
  EXPECT_EQ(7853U, hash(T3(0, 1, 0)));
  // An 8-bit -1 is sign-extended: 0 - 7867 wraps.
  EXPECT_EQ(0xffffe145U, hash(T3(0, 0, -1)));
  Table table;
  EXPECT_EQ(0, table.FindState(T3(7853, 0, 0)));
  EXPECT_EQ(1, table.FindState(T3(0, 1, 0)));
  EXPECT_EQ(0, table.FindState(T3(7853, 0, 0)));
}

TEST(ComposeStateTableTest, PairFilterStateHash) {
  ComposeHash<PTuple> hash;
  // rotl(b, 5) xor i: rotl(-1, 5) is all ones, xor 3 clears the low bits.
  const PTuple tuple(
      1, 2, ParenFilterState(CharFilterState(-1), IntegerFilterState<int>(3)));
  EXPECT_EQ(1U + 2U * 7853U + (0xffffffffU ^ 3U) * 7867U, hash(tuple));
  PTable table;
  EXPECT_EQ(0, table.FindState(tuple));
  const PTuple other(
      1, 2, ParenFilterState(CharFilterState(-1), IntegerFilterState<int>(4)));
  EXPECT_EQ(1, table.FindState(other));
}

TEST(ComposeStateTableTest, CopyKeepsIdsAndNextId) {
  Table table;
  // i is different each time even though i % 7 and i % 3 repeat, so all 100 tuples are new and get
  // ids 0 to 99.
  for (int i = 0; i < 100; ++i) table.FindState(T3(i % 7, i, i % 3));
  Table copy(table);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(i, copy.FindState(T3(i % 7, i, i % 3)));
  }
  EXPECT_EQ(100, copy.FindState(T3(1000, 0, 0)));
  EXPECT_EQ(100, table.FindState(T3(2000, 0, 0)));
  // The copy is independent of the source.
  EXPECT_EQ(101, copy.FindState(T3(2000, 0, 0)));
  EXPECT_EQ(1000, copy.Tuple(100).state_id1);
  EXPECT_EQ(2000, table.Tuple(100).state_id1);
}

}  // namespace
}  // namespace nlp_fst
