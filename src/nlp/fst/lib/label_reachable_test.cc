/*
 * Exercises LabelReachable, which gives each label a dense index in the order a depth-first visit
 * meets it and stores, per state, the half-open index intervals reachable from it. The tests cover
 * building those sets, relabeling, the lower-bound and range searches over another FST's sorted
 * arcs, and the errors raised on epsilon cycles, unsorted input and missing maps. They also check
 * that CompactLabelReachableData writes and reads back at 8-, 16- and 32-bit widths, refuses
 * truncated or forged streams, and logs statistics according to FLAGS_v. Make and IntervalsOf
 * build the small FSTs and read one state's intervals; OddIndices hand-builds data with known
 * intervals.
 */
#include "nlp/fst/lib/label_reachable.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/grm_utils/compact_label_reachable_data.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/lookahead_test_util.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using grm_utils::internal::CompactLabelReachableData;
using lookahead_testing::ExactLogSum;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Interval = IntervalSet<int>::Interval;

// One arc spec in the order Make's brace lists use, so {0, 5, 5, 1, 2} is the arc 0 -5:5/1-> 2.
struct TestArc {
  int from, ilabel, olabel;
  float weight;
  int to;
};

// Adds the states, sets state 0 as the start, then adds the arcs in list order and gives each
// final state weight 0.5. Arc order matters to the tests, since it decides the visit order and
// whether a state is label-sorted.
VectorFst<StdArc> Make(int nstates, const std::vector<TestArc>& arcs,
                       const std::vector<int>& finals = {}) {
  VectorFst<StdArc> fst;
  for (int s = 0; s < nstates; ++s) fst.AddState();
  fst.SetStart(0);
  for (const TestArc& a : arcs) {
    fst.AddArc(a.from, StdArc(a.ilabel, a.olabel, a.weight, a.to));
  }
  for (int f : finals) fst.SetFinal(f, 0.5F);
  return fst;
}

// Returns a copy of state s's intervals; s must index an existing set, and after a construction
// error the set vector is empty.
std::vector<Interval> IntervalsOf(const LabelReachable& reachable, int s) {
  return reachable.GetData()->IntervalSets()[s].Intervals();
}

// The input epsilon from 0 leads the visit into 1 first, so 7 gets index 1 and 5 gets index 2.
// State 0's set [1, 3) therefore covers both, state 1's [1, 2) covers only 7, and state 2 with no
// arcs has none.
TEST(LabelReachableTest, IndicesFollowTheOrderOfTheVisit) {
  // From 0, label 7 is met first (through the epsilon path to 1), then 5.
  const VectorFst<StdArc> fst =
      Make(4, {{0, 0, 9, 1, 1}, {0, 5, 5, 1, 2}, {1, 7, 7, 1, 3}}, {3});
  LabelReachable reachable(fst, true);
  ASSERT_FALSE(reachable.Error());
  auto* map = reachable.GetData()->Label2Index();
  EXPECT_EQ((*map)[7], 1);
  EXPECT_EQ((*map)[5], 2);
  EXPECT_EQ(IntervalsOf(reachable, 0), (std::vector<Interval>{{1, 3}}));
  EXPECT_EQ(IntervalsOf(reachable, 1), (std::vector<Interval>{{1, 2}}));
  EXPECT_TRUE(IntervalsOf(reachable, 2).empty());
  // State 3 is final: kNoLabel got the next index.
  EXPECT_EQ((*map)[kNoLabel], 3);
  // Reach takes an index, not a label: state 3 holds only the final index 3, and state 0's [1, 3)
  // stops before 3.
  reachable.SetState(3);
  EXPECT_TRUE(reachable.ReachFinal());
  EXPECT_FALSE(reachable.Reach(1));
  reachable.SetState(0);
  EXPECT_FALSE(reachable.ReachFinal());
  EXPECT_TRUE(reachable.Reach(1));
  EXPECT_TRUE(reachable.Reach(2));
  EXPECT_FALSE(reachable.Reach(3));
  // The output side of the same FST: 9 is read first from 0.
  LabelReachable out(fst, false);
  EXPECT_EQ((*out.GetData()->Label2Index())[9], 1);
  EXPECT_FALSE(out.GetData()->ReachInput());
}

TEST(LabelReachableTest, LabelsMetFirstAndSecondMakeOneInterval) {
  // 5 and 7 get the consecutive indices 1 and 2 in arc order, so state 0 gets the single interval
  // [1, 3) rather than two.
  const VectorFst<StdArc> fst = Make(3, {{0, 5, 1, 1, 1}, {0, 7, 2, 1, 2}});
  LabelReachable reachable(fst, true);
  EXPECT_EQ(IntervalsOf(reachable, 0), (std::vector<Interval>{{1, 3}}));
  // Without final states the final label is 0, never reached.
  reachable.SetState(0);
  EXPECT_FALSE(reachable.ReachFinal());
  EXPECT_EQ(reachable.GetData()->FinalLabel(), 0);
}

TEST(LabelReachableTest, EpsilonCycleFails) {
  // Keeps the construction error from ending the process, so the state it leaves can be checked.
  NonFatalErrors non_fatal;
  // A cycle whose input labels are all 0; its output labels are not.
  const VectorFst<StdArc> fst =
      Make(2, {{0, 0, 3, 1, 1}, {1, 0, 4, 1, 0}, {1, 6, 6, 1, 1}});
  CaptureStderr();
  // After the cycle error the sets stay empty, every Reach and ReachFinal answers false, and
  // Relabel passes labels through unchanged.
  LabelReachable reachable(fst, true);
  EXPECT_EQ(GetCapturedStderr(), "ERROR: IntervalReachVisitor: cyclic input\n");
  EXPECT_TRUE(reachable.Error());
  EXPECT_TRUE(reachable.GetData()->IntervalSets().empty());
  reachable.SetState(0);
  EXPECT_FALSE(reachable.Reach(1));
  EXPECT_FALSE(reachable.ReachFinal());
  EXPECT_EQ(reachable.Relabel(0), 0);
  EXPECT_EQ(reachable.Relabel(6), 6);
  // On the output side the cycle carries labels: accepted.
  LabelReachable out(fst, false);
  EXPECT_FALSE(out.Error());
}

TEST(LabelReachableTest, RelabelGivesNewLabelsIndicesBeyondTheMap) {
  const VectorFst<StdArc> fst = Make(3, {{0, 5, 1, 1, 1}, {0, 7, 2, 1, 2}});
  LabelReachable reachable(fst, true);
  // The map holds only 5 -> 1 and 7 -> 2.
  const int n = static_cast<int>(reachable.GetData()->Label2Index()->size());
  ASSERT_EQ(n, 2);
  EXPECT_EQ(reachable.Relabel(0), 0);
  EXPECT_EQ(reachable.Relabel(5), 1);
  // Unmapped labels get fresh indices counting from n + 2 in the order they are first asked for,
  // and are remembered: 40 gets 4, 30 gets 5, and 40 asked again still gets 4.
  EXPECT_EQ(reachable.Relabel(40), n + 2);
  EXPECT_EQ(reachable.Relabel(30), n + 3);
  EXPECT_EQ(reachable.Relabel(40), n + 2);

  // An FST relabeled on its input side is sorted on it and loses that
  // side's table.
  VectorFst<StdArc> other = Make(
      2, {{0, 40, 1, 1, 1}, {0, 7, 2, 1, 1}, {0, 0, 3, 1, 1}, {1, 5, 4, 1, 0}});
  SymbolTable syms("s");
  other.SetInputSymbols(&syms);
  other.SetOutputSymbols(&syms);
  // State 0's input labels 40, 7 and 0 become 4, 2 and 0 and are then sorted; only the input
  // symbol table is cleared.
  reachable.Relabel(&other, true);
  std::vector<int> labels;
  for (ArcIterator<Fst<StdArc>> aiter(other, 0); !aiter.Done(); aiter.Next()) {
    labels.push_back(aiter.Value().ilabel);
  }
  EXPECT_EQ(labels, (std::vector<int>{0, 2, n + 2}));
  EXPECT_TRUE(other.Properties(kInputLabelSorted, false));
  EXPECT_EQ(other.InputSymbols(), nullptr);
  EXPECT_NE(other.OutputSymbols(), nullptr);
}

TEST(LabelReachableTest, LowerBound) {
  // State 0's arcs carry the sorted input labels 1, 4, 4, 4, 7 at positions 0 to 4.
  const VectorFst<StdArc> fst = Make(2, {{0, 1, 1, 1, 1},
                                         {0, 4, 4, 1, 1},
                                         {0, 4, 4, 1, 1},
                                         {0, 4, 4, 1, 1},
                                         {0, 7, 7, 1, 1}});
  // Built from an empty one-state FST only to have an object; ReachInit then binds it to fst.
  LabelReachable reachable(Make(1, {}), true);
  reachable.ReachInit(fst, true);
  ArcIterator<Fst<StdArc>> aiter(fst, 0);
  const struct {
    int label, begin, expected;
  } kCases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {4, 0, 1},
                {4, 2, 2}, {5, 0, 4}, {7, 0, 4}, {8, 0, 5}};
  for (const auto& c : kCases) {
    // LowerBound returns the first position in [begin, 5) whose label is at least the given one
    // and leaves the iterator there. For example, 4 from 0 gives 1, 4 from 2 gives 2, and 8 runs
    // off to 5.
    EXPECT_EQ(reachable.LowerBound(&aiter, c.begin, 5, c.label), c.expected)
        << c.label << " from " << c.begin;
    EXPECT_EQ(aiter.Position(), static_cast<size_t>(c.expected));
  }
}

// A data whose state 0 reaches the odd indices below 2 * k.
CompactLabelReachableData* OddIndices(int k) {
  // The caller owns the new object: tests either hand it to LabelReachable and release it, or hold
  // it in a unique_ptr. k intervals [1, 2), [3, 4), ... make the odd indices 1 to 2k - 1
  // reachable; k of 0 leaves one empty set.
  auto* data = new CompactLabelReachableData(true);
  data->MutableIntervalSets()->resize(1);
  auto* intervals = (*data->MutableIntervalSets())[0].MutableIntervals();
  for (int i = 0; i < k; ++i) intervals->emplace_back(2 * i + 1, 2 * i + 2);
  return data;
}

TEST(LabelReachableTest, RangeReachAgreesByBothStrategies) {
  // Four arcs; labels 3, 3 and 9 are reached, 2 and 10 are not.
  const VectorFst<StdArc> other = Make(2, {{0, 2, 0, 0.5F, 1},
                                           {0, 3, 0, 1.5F, 1},
                                           {0, 3, 0, 2.0F, 1},
                                           {0, 9, 0, 0.25F, 1},
                                           {0, 10, 0, 3.0F, 1}});
  // With k = 5 the odd indices are 1 to 9, so of labels 2, 3, 3, 9, 10 exactly positions 1 to 3
  // match, whatever the search strategy.
  const double expected = ExactLogSum({1.5, 2.0, 0.25});
  // 5 intervals: 2 x 5 arcs >= 5, searched per interval; 6 intervals
  // (exactly 2 x arcs) too; 11 intervals: one pass over the arcs.
  for (int k : {5, 6, 11}) {
    SCOPED_TRACE(k);
    CompactLabelReachableData* data = OddIndices(k);
    LabelReachable reachable(data);
    // The test's hold is dropped at once; reachable goes on using the data afterwards.
    grm_utils::internal::ReleaseData(data);
    reachable.ReachInit(other, true);
    // The first argument is the state in the reachability data and the second the state of other
    // whose arcs are scanned.
    reachable.SetState(0, 0);
    ArcIterator<Fst<StdArc>> aiter(other, 0);
    // Scans positions [0, 5) and sums the weights of the matching arcs. EndReached is one past the
    // last match, so matches at 1 to 3 give 1 and 4.
    ASSERT_TRUE(reachable.Reach(&aiter, 0, 5, true));
    EXPECT_EQ(reachable.FirstReached(), 1);
    EXPECT_EQ(reachable.EndReached(), 4);
    EXPECT_NEAR(reachable.ReachedWeight().Value(), expected, 1e-4);
  }
  // One reached arc: its weight; none: -1, -1 and Zero.
  CompactLabelReachableData* data = OddIndices(2);  // 1 and 3.
  LabelReachable reachable(data);
  grm_utils::internal::ReleaseData(data);
  reachable.ReachInit(other, true);
  reachable.SetState(0, 0);
  ArcIterator<Fst<StdArc>> aiter(other, 0);
  // Positions [0, 2) hold labels 2 and 3, and only 3 is odd, so the reached weight is that one
  // arc's 1.5.
  ASSERT_TRUE(reachable.Reach(&aiter, 0, 2, true));
  EXPECT_EQ(reachable.ReachedWeight(), StdArc::Weight(1.5F));
  reachable.SetState(0, 1);
  ArcIterator<Fst<StdArc>> none(other, 1);
  // State 1 of other has no arcs, so the range [0, 0) is empty.
  EXPECT_FALSE(reachable.Reach(&none, 0, 0, true));
  EXPECT_EQ(reachable.FirstReached(), -1);
  EXPECT_EQ(reachable.EndReached(), -1);
  EXPECT_EQ(reachable.ReachedWeight(), StdArc::Weight::Zero());
}

TEST(LabelReachableTest, UnsortedOtherFstIsAnError) {
  NonFatalErrors non_fatal;
  // Input labels 3 then 2 are out of order, which ReachInit rejects.
  const VectorFst<StdArc> other = Make(2, {{0, 3, 0, 1, 1}, {0, 2, 0, 1, 1}});
  LabelReachable reachable(Make(1, {}), true);
  CaptureStderr();
  reachable.ReachInit(other, true);
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: LabelReachable::ReachInit: fst is not sorted\n");
  EXPECT_TRUE(reachable.Error());
}

template <class A>
std::string Written(const CompactLabelReachableData& data) {
  std::ostringstream strm;
  // A refused write is reported as a test failure here, so callers may treat the returned bytes as
  // a valid stream.
  EXPECT_TRUE(data.Write<A>(strm));
  return strm.str();
}

template <class A>
void ExpectRoundTrip() {
  const VectorFst<StdArc> fst = Make(
      5, {{0, 5, 1, 1, 1}, {0, 0, 2, 1, 3}, {1, 7, 2, 1, 2}, {3, 9, 3, 1, 4}},
      {2, 4});
  LabelReachable reachable(fst, true);
  CompactLabelReachableData* data = reachable.GetData();
  // Five states with two finals exercise the map, the final label and several sets.
  std::istringstream in(Written<A>(*data));
  std::unique_ptr<CompactLabelReachableData> read(
      CompactLabelReachableData::Read<A>(in, "test"));
  ASSERT_NE(read, nullptr);
  // The reader must consume the stream exactly: nothing may be left after the last set.
  EXPECT_EQ(in.peek(), EOF);
  EXPECT_TRUE(read->ReachInput());
  EXPECT_TRUE(read->HaveRelabelData());
  EXPECT_EQ(*read->Label2Index(), *data->Label2Index());
  EXPECT_EQ(read->FinalLabel(), data->FinalLabel());
  ASSERT_EQ(read->IntervalSets().size(), 5u);
  for (size_t s = 0; s < 5; ++s) {
    EXPECT_EQ(read->IntervalSets()[s].Intervals(),
              data->IntervalSets()[s].Intervals());
    // Sets read back report a Count() of -1.
    EXPECT_EQ(read->IntervalSets()[s].Count(), -1);
  }
}

TEST(CompactLabelReachableDataTest, RoundTripsAtEveryWidth) {
  ExpectRoundTrip<uint8_t>();
  ExpectRoundTrip<uint16_t>();
  ExpectRoundTrip<uint32_t>();
}

TEST(CompactLabelReachableDataTest, WithoutTheMapRelabelingIsAnError) {
  // Keep flag 0: final label, one set {[1, 2)}, 8-bit indices.
  std::string bytes("\x01\x00", 2);
  bytes += std::string("\x00\x00\x00\x00", 4);
  bytes += std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
  bytes += std::string("\x01\x01\x02", 3);
  // A hand-built 8-bit stream with no map, as the comment above describes.
  std::istringstream in(bytes);
  CompactLabelReachableData* data =
      CompactLabelReachableData::Read<uint8_t>(in, "test");
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->HaveRelabelData());
  EXPECT_FALSE(data->KeepRelabelData());
  LabelReachable reachable(data);
  grm_utils::internal::ReleaseData(data);
  // The error is never fatal: the data came from a file.
  ASSERT_TRUE(FLAGS_fst_error_fatal);
  CaptureStderr();
  // With no map, Relabel logs an error and hands back the label unchanged.
  EXPECT_EQ(reachable.Relabel(5), 5);
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: CompactLabelReachableData: no relabeling data\n");
  EXPECT_TRUE(reachable.Error());
  EXPECT_EQ(reachable.Relabel(0), 0);
  // Written back, it has no map either.
  std::ostringstream out;
  ASSERT_TRUE(reachable.GetData()->Write<uint8_t>(out));
  // Writing back gives the same bytes, so the absent map is preserved rather than written out
  // empty.
  EXPECT_EQ(out.str(), bytes);
}

TEST(CompactLabelReachableDataTest, WritersRefuseWhatTheWidthCannotHold) {
  NonFatalErrors non_fatal;
  std::unique_ptr<CompactLabelReachableData> data(OddIndices(0));
  auto* intervals = (*data->MutableIntervalSets())[0].MutableIntervals();
  // 255 intervals are the most an 8-bit count can hold.
  for (int i = 0; i < 255; ++i) intervals->emplace_back(1, 2);
  std::ostringstream ok;
  EXPECT_TRUE(data->Write<uint8_t>(ok));
  intervals->emplace_back(1, 2);
  std::ostringstream refused;
  CaptureStderr();
  // The 256th interval makes the 8-bit writer refuse, while 16 bits still hold the set.
  EXPECT_FALSE(data->Write<uint8_t>(refused));
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: Can't fit interval set into an AlphaType.\n");
  std::ostringstream wide;
  EXPECT_TRUE(data->Write<uint16_t>(wide));
  // An end beyond the width.
  intervals->assign(1, Interval(1, 256));
  std::ostringstream too_wide;
  CaptureStderr();
  EXPECT_FALSE(data->Write<uint8_t>(too_wide));
  // Only the refusal is checked; the message is discarded.
  GetCapturedStderr();
}

TEST(CompactLabelReachableDataTest, DamagedDataIsRefused) {
  const VectorFst<StdArc> fst =
      Make(3, {{0, 5, 1, 1, 1}, {0, 7, 2, 1, 2}}, {1});
  // Built on the output side, with labels 1 and 2 and final state 1.
  LabelReachable reachable(fst, false);
  const std::string good = Written<uint16_t>(*reachable.GetData());
  std::vector<std::string> damaged;
  // Every proper prefix of a valid stream, from empty up to one byte short, must be refused.
  for (size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));
  // A huge map size, a huge set count, a set out of order.
  std::string huge_map = good;
  huge_map[2 + 7] = '\x7f';
  damaged.push_back(huge_map);
  CompactLabelReachableData unordered(true);
  unordered.MutableIntervalSets()->resize(1);
  *(*unordered.MutableIntervalSets())[0].MutableIntervals() = {{5, 6}, {1, 2}};
  damaged.push_back(Written<uint16_t>(unordered));
  *(*unordered.MutableIntervalSets())[0].MutableIntervals() = {{1, 3}, {3, 4}};
  damaged.push_back(Written<uint16_t>(unordered));
  std::string huge_sets = Written<uint16_t>(unordered);
  huge_sets[2 + 8 + 4 + 8 + 4 - 13 + 7] = '\x7f';
  damaged.push_back(huge_sets);
  for (const std::string& bytes : damaged) {
    std::istringstream in(bytes);
    CaptureStderr();
    std::unique_ptr<CompactLabelReachableData> read(
        CompactLabelReachableData::Read<uint16_t>(in, "test"));
    const std::string log = GetCapturedStderr();
    EXPECT_EQ(read, nullptr) << bytes.size();
    // An rfind at position 0 tests that the log starts with the reader's prefix.
    EXPECT_EQ(log.rfind("ERROR: CompactLabelReachableData::Read: ", 0), 0u)
        << log;
  }
}

}  // namespace
}  // namespace nlp_fst

namespace nlp_fst {
namespace {

// Sets the verbosity for the life of the object.
class ScopedVerbosity {
 public:
  // Restores FLAGS_v on destruction so one case's verbosity never leaks into the next.
  explicit ScopedVerbosity(int v) : saved_(FLAGS_v) { FLAGS_v = v; }
  ~ScopedVerbosity() { FLAGS_v = saved_; }

 private:
  int saved_;
};

TEST(LabelReachableTest, StatisticsFollowTheVerbosity) {
  // The visit meets 5, then 7 (below 2), then 9 from 1, whose set is
  // {[1, 2), [3, 4)}.
  const VectorFst<StdArc> fst = Make(4, {{0, 5, 5, 1, 1},
                                         {0, 0, 0, 1, 2},
                                         {2, 7, 7, 1, 3},
                                         {1, 5, 5, 1, 3},
                                         {1, 9, 9, 1, 3}});
  const VectorFst<StdArc> other = Make(2, {{0, 1, 1, 1, 1}});
  const std::string stats =
      "INFO: # of states: 4\n"
      "INFO: # of intervals: 4\n"
      "INFO: # of intervals/state: 1\n"
      "INFO: # of non-interval states: 1\n";
  const std::string calls =
      "INFO: # of calls: 1\n"
      "INFO: # of intervals/call: 2\n";
  const struct {
    int v;
    std::string construction;
    std::string destruction;
  } kCases[] = {
      {1, "", ""},
      {2, stats, calls},
      {3, "INFO: state: 1 # of intervals: 2\n" + stats, calls},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.v);
    ScopedVerbosity verbosity(c.v);
    // Catches what construction logs; the second capture inside the block picks up what the
    // destructor logs when the block closes.
    CaptureStderr();
    {
      LabelReachable reachable(fst, true);
      EXPECT_EQ(GetCapturedStderr(), c.construction);
      EXPECT_EQ(IntervalsOf(reachable, 1),
                (std::vector<Interval>{{1, 2}, {3, 4}}));
      // Matched on other's output side, where label 1 is index 1 and falls in state 1's [1, 2);
      // this single two-interval call gives the call statistics.
      reachable.ReachInit(other, false);
      reachable.SetState(1, 0);
      ArcIterator<Fst<StdArc>> aiter(other, 0);
      EXPECT_TRUE(reachable.Reach(&aiter, 0, 1, true));
      CaptureStderr();
    }
    EXPECT_EQ(GetCapturedStderr(), c.destruction);
  }
}

}  // namespace
}  // namespace nlp_fst
