// Relabeling one label through a fresh label map and sorting arcs on the
// output side, as the relabel-then-compose road uses them.

#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/grm_utils/compact_label_reachable_data.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/label_reachable.h"
#include "nlp/fst/lib/non_fatal_errors_for_test.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using grm_utils::internal::CompactLabelReachableData;

// Relabel returns the stored index of a known label, so 9 gives 2. An unseen nonzero label, 7,
// gets a fresh index past those stored, here 4, and is added to the map; a repeat call returns 4
// again and the map grows to three entries. Label 0 maps to itself and is never stored.
TEST(RelabelTest, FreshMapHandsOutIndicesBeyondIt) {
  auto* data = new CompactLabelReachableData(true);
  (*data->Label2Index())[5] = 1;
  (*data->Label2Index())[9] = 2;
  LabelReachable reachable(data);
  data->DecrRefCount();  // the reachability object holds the only count
  EXPECT_EQ(reachable.Relabel(9), 2);
  EXPECT_EQ(reachable.Relabel(7), 4);
  EXPECT_EQ(reachable.Relabel(7), 4);
  EXPECT_EQ(reachable.Relabel(0), 0);
  EXPECT_EQ(data->Label2Index()->size(), 3U);
  EXPECT_EQ(data->Label2Index()->count(0), 0U);
}

// Once the reachability object is in error, Relabel returns every label unchanged, on every call.
TEST(RelabelTest, ErrorFlagPassesLabelsThrough) {
  NonFatalErrors non_fatal;
  // A cycle of input epsilons puts the reachability object in error.
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.SetStart(0);
  fst.AddArc(0, StdArc(0, 3, 0.0F, 0));
  testing::internal::CaptureStderr();
  LabelReachable reachable(fst, true);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(reachable.Error());
  EXPECT_EQ(reachable.Relabel(7), 7);
  EXPECT_EQ(reachable.Relabel(7), 7);
}

// One arc-sort case; acceptor chooses equal input and output labels, and the other fields are
// property masks.
struct SortCase {
  bool acceptor;
  uint64_t before;  // properties set before the sort
  uint64_t set;     // expected set after it
  uint64_t unset;   // expected cleared after it
};

// Arcs are added with output labels 3, 1, 2. For the transducer the input labels are 4 - l % 3,
// that is 4, 3, 2 in added order, so after sorting by output label they read 3, 2, 4 and the
// input-sorted bit must be cleared. For the acceptor both orders coincide, so both bits are set.
// Weights of 0.5 times the output label show that weights move with their arcs.
TEST(OLabelSortTest, SortsEachStateAndSetsTheSortedBits) {
  const SortCase cases[] = {
      {false, kInputLabelSorted, kOutputLabelSorted, kInputLabelSorted},
      {true, 0, kOutputLabelSorted | kInputLabelSorted, kNotOutputLabelSorted},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.acceptor);
    VectorFst<StdArc> fst;
    fst.AddState();
    fst.AddState();
    fst.SetStart(0);
    fst.SetFinal(0, 1.5F);
    for (int l : {3, 1, 2}) {
      fst.AddArc(0, StdArc(c.acceptor ? l : 4 - l % 3, l, 0.5F * l, 1));
    }
    // Marks the before bits as known and set, so the test sees whether the sort clears them or
    // keeps them.
    fst.SetProperties(c.before, c.before);
    ArcSortMapper<StdArc, OLabelCompare<StdArc>> mapper(
        fst, OLabelCompare<StdArc>());
    StateMap(&fst, &mapper);
    std::vector<int> olabels;
    for (ArcIterator<Fst<StdArc>> aiter(fst, 0); !aiter.Done(); aiter.Next()) {
      olabels.push_back(aiter.Value().olabel);
      EXPECT_FLOAT_EQ(aiter.Value().weight.Value(),
                      0.5F * aiter.Value().olabel);
    }
    EXPECT_EQ(olabels, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(fst.Final(0).Value(), 1.5F);
    EXPECT_EQ(fst.Properties(c.set, false), c.set);
    EXPECT_EQ(fst.Properties(c.unset, false), 0U);
  }
}

// With no start state the mapper leaves the arcs in added order, 3 then 1, and leaves the stored
// properties equal to those before the call.
TEST(OLabelSortTest, WithoutStartNothingChanges) {
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.AddArc(0, StdArc(1, 3, 0.0F, 0));
  fst.AddArc(0, StdArc(1, 1, 0.0F, 0));
  const uint64_t props = fst.Properties(kFstProperties, false);
  ArcSortMapper<StdArc, OLabelCompare<StdArc>> mapper(fst,
                                                      OLabelCompare<StdArc>());
  StateMap(&fst, &mapper);
  ArcIterator<Fst<StdArc>> aiter(fst, 0);
  EXPECT_EQ(aiter.Value().olabel, 3);
  EXPECT_EQ(fst.Properties(kFstProperties, false), props);
}

}  // namespace
}  // namespace nlp_fst
