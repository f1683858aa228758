/*
 * Checks determinization of standard-arc FSTs, eager through DeterminizeInto and lazy through
 * DeterminizeFst. Random acceptors and functional transducers are compared with their input by
 * path weights, while small fixed inputs are compared with the exact Describe text of the result.
 * Other tests cover Gallic residuals, output labels delayed onto final arcs, the choice between
 * the acceptor and transducer implementations, distance vectors, pruning, and inputs that must end
 * in an error. The fixture makes FST errors non-fatal so they can be read from kError and stderr,
 * and restores the fatal setting afterwards.
 */
#include "nlp/fst/lib/determinize.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc_map_fst-inl.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/shortest_distance.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Describe;
using testing::MakeFst;
using testing::Paths;
using testing::SamePaths;

// All labels are nonzero, so none of them is epsilon; a, b and c serve as input labels and x, y
// and z mostly as outputs.
constexpr int a = 1, b = 2, c = 3, x = 7, y = 8, z = 9;
// Path weights may differ by up to 1/1024 because residual weights are rounded to a quantize step
// during determinization.
constexpr float kTolerance = 1.0F / 1024;

class DeterminizeTest : public ::testing::Test {
 protected:
  // With errors non-fatal, a failure logs a message and marks the result with kError instead of
  // aborting.
  void SetUp() override { FLAGS_fst_error_fatal = false; }
  // Restored so that tests outside the fixture, such as the death test, see errors as fatal.
  void TearDown() override { FLAGS_fst_error_fatal = true; }
};

// Input deterministic, arcs in increasing input-label order.
::testing::AssertionResult Deterministic(const Fst<StdArc>& fst) {
  // The arcs of each state must have strictly increasing input labels, which rules out two arcs
  // sharing a label and also demands sorted order. previous starts at -1 so that a first arc
  // labelled 0 passes; labels 1, 1 fail on the second arc because 1 <= 1.
  for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
    int previous = -1;
    for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      if (aiter.Value().ilabel <= previous) {
        return ::testing::AssertionFailure()
               << "state " << siter.Value() << "\n"
               << Describe(fst);
      }
      previous = aiter.Value().ilabel;
    }
  }
  return ::testing::AssertionSuccess();
}

// The 200 seeds give 3 to 6 states (seed % 4) and 4 to 10 arcs (seed % 7). Each result must be
// error-free, deterministic, and accept the input's paths with the same best weights.
TEST_F(DeterminizeTest, RandomAcceptorsKeepTheirBestWeights) {
  for (uint32_t seed = 0; seed < 200; ++seed) {
    testing::RandomFstOptions opts;
    opts.acceptor = true;
    opts.nstates = 3 + seed % 4;
    opts.narcs = 4 + seed % 7;
    const VectorFst<StdArc> fst = testing::RandomFst(seed, opts);
    VectorFst<StdArc> out;
    DeterminizeInto(fst, &out);
    SCOPED_TRACE(seed);
    EXPECT_FALSE(out.Properties(kError, false));
    EXPECT_TRUE(Deterministic(out));
    EXPECT_TRUE(SamePaths(Paths(fst), Paths(out), kTolerance))
        << Describe(fst) << Describe(out);
  }
}

TEST_F(DeterminizeTest, RandomFunctionalTransducers) {
  // Unambiguous inputs: each state's arcs have distinct input labels except
  // for epsilon-free branches that rejoin with equal outputs.
  for (uint32_t seed = 0; seed < 200; ++seed) {
    testing::RandomFstOptions opts;
    opts.nstates = 3 + seed % 4;
    opts.narcs = 4 + seed % 7;
    // Some labels start as epsilon; the loop below replaces them.
    opts.epsilon_share = 0.2F;
    VectorFst<StdArc> fst = testing::RandomFst(seed, opts);
    // Keep the transducer functional: one output label per input label, and
    // no input epsilons.
    for (int s = 0; s < fst.NumStates(); ++s) {
      for (MutableArcIterator<MutableFst<StdArc>> aiter(&fst, s); !aiter.Done();
           aiter.Next()) {
        StdArc arc = aiter.Value();
        // An input epsilon becomes label 4, so that every arc reads a symbol.
        if (arc.ilabel == 0) arc.ilabel = 4;
        // The output depends on the input label alone: label 1 writes epsilon and any other k
        // writes k + 10, so 4 gives 14. Every path with the same input string therefore has the
        // same output string, which keeps the Gallic sums from failing.
        arc.olabel = arc.ilabel == 1 ? 0 : arc.ilabel + 10;
        aiter.SetValue(arc);
      }
    }
    SCOPED_TRACE(seed);
    VectorFst<StdArc> out;
    DeterminizeInto(fst, &out);
    EXPECT_FALSE(out.Properties(kError, false));
    EXPECT_TRUE(SamePaths(Paths(fst), Paths(out), kTolerance))
        << Describe(fst) << Describe(out);
  }
}

// Each case pairs an input with the exact Describe text of DeterminizeInto's result, and no case
// may log anything.
TEST_F(DeterminizeTest, SubsetExamples) {
  struct Case {
    const char* name;
    VectorFst<StdArc> fst;
    std::string expected;
  };
  // In the second case the two a arcs weigh 3 and 1. The new arc gets min = 1, and the residuals
  // are 0 for state 1 and 3 - 1 = 2 for state 2. The subset lists state 1 first whatever the arc
  // order, and the c arc from state 2 later carries that residual 2. In the third case the
  // residuals 0.2995, 0.3 and 0.3001 round to one stored value, 0.299805, so the three subsets
  // become one state.
  const std::vector<Case> cases = {
      {"same target: least weight, residual 0",
       MakeFst(2, 0, {{0, a, a, 1, 1}, {0, a, a, 3, 1}}, {{1, 0}}),
       "2 states, start 0\n0: final inf, eps 0/0, 1 arcs: 1:1/1->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
      {"subset in state order: [(q1, 0), (q2, 2)]",
       MakeFst(
           4, 0,
           {{0, a, a, 3, 2}, {0, a, a, 1, 1}, {1, b, b, 0, 3}, {2, c, c, 0, 3}},
           {{3, 0}}),
       "3 states, start 0\n0: final inf, eps 0/0, 1 arcs: 1:1/1->1\n"
       "1: final inf, eps 0/0, 2 arcs: 2:2/0->2 3:3/2->2\n"
       "2: final 0, eps 0/0, 0 arcs:\n"},
      {"residuals that quantize alike: one state",
       MakeFst(4, 0,
               {{0, a, a, 0, 1},
                {0, a, a, 0.2995F, 2},
                {0, b, b, 0, 1},
                {0, b, b, 0.3F, 2},
                {0, c, c, 0, 1},
                {0, c, c, 0.3001F, 2},
                {1, a, a, 5, 3},
                {2, b, b, 0, 3}},
               {{3, 0}}),
       "3 states, start 0\n"
       "0: final inf, eps 0/0, 3 arcs: 1:1/0->1 2:2/0->1 3:3/0->1\n"
       "1: final inf, eps 0/0, 2 arcs: 1:1/5->2 2:2/0.299805->2\n"
       "2: final 0, eps 0/0, 0 arcs:\n"},
      {"epsilon is a label",
       MakeFst(2, 0, {{0, 0, 0, 2, 1}, {0, 0, 0, 1, 1}}, {{0, 4}, {1, 0}}),
       "2 states, start 0\n0: final 4, eps 1/1, 1 arcs: 0:0/1->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
      {"a final start without arcs", MakeFst(1, 0, {}, {{0, 2.5F}}),
       "1 states, start 0\n0: final 2.5, eps 0/0, 0 arcs:\n"},
      {"no start", MakeFst(2, -1, {{0, a, a, 0, 1}}, {{1, 0}}),
       "0 states, start -1\n"},
      {"a:b/1: two states", MakeFst(2, 0, {{0, a, b, 1, 1}}, {{1, 0}}),
       "2 states, start 0\n0: final inf, eps 0/0, 1 arcs: 1:2/1->1\n"
       "1: final 0, eps 0/0, 0 arcs:\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    VectorFst<StdArc> out;
    ::testing::internal::CaptureStderr();
    DeterminizeInto(test.fst, &out);
    // Stderr must stay empty: no case, not even the a:b transducer, may produce an error or a
    // warning.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // In the epsilon case, label 0 is handled as an ordinary label. Its two 0:0 arcs merge into
    // one arc of weight min(2, 1) = 1 instead of being removed.
    EXPECT_EQ(Describe(out), test.expected);
  }
}

// Maps a standard acceptor to restricted Gallic arcs whose strings come
// from a table indexed by the output label.
class StringTableMapper {
 public:
  using S = RestrictGallicWeight::StringW;

  explicit StringTableMapper(std::vector<std::vector<int>> strings)
      : strings_(std::move(strings)) {}

  RestrictGallicArc operator()(const StdArc& arc) const {
    // Final weights arrive as arcs without a next state and go through the library's mapper; only
    // real arcs look up a string.
    if (arc.nextstate == kNoStateId) return ToRestrictGallicMapper()(arc);
    // The output label indexes the table, so it must be below the table's size; label 0 has a slot
    // as well.
    const std::vector<int>& labels = strings_[arc.olabel];
    // The input label goes to both sides, which makes the result an acceptor, and the looked-up
    // string joins the tropical weight.
    return RestrictGallicArc(
        arc.ilabel, arc.ilabel,
        RestrictGallicWeight(S(labels.begin(), labels.end()), arc.weight),
        arc.nextstate);
  }
  // Final weights stay on their states instead of moving to a superfinal state.
  FinalArcAction FinalAction() const { return kNoSuperfinal; }
  bool KeepInputSymbols() const { return true; }
  // Output labels are replaced by strings, so their symbols are not kept.
  bool KeepOutputSymbols() const { return false; }
  uint64_t Properties(uint64_t props) const {
    return ToRestrictGallicMapper().Properties(props);
  }

 private:
  std::vector<std::vector<int>> strings_;
};

TEST_F(DeterminizeTest, GallicResidualsKeepWhatIsNotShared) {
  using GWeight = RestrictGallicWeight;
  using S = GWeight::StringW;
  const auto string = [](const std::vector<int>& labels) {
    return S(labels.begin(), labels.end());
  };
  struct Case {
    std::vector<int> first, second;  // Strings of the two a arcs.
    std::vector<int> arc;            // The result's a arc.
  };
  // With {x, y} and {x, z}, the arc gets the shared prefix {x} and the residuals are {y} and {z}.
  // With {x} and {y} nothing is shared, so the arc's string is empty and each state keeps its
  // whole string.
  for (const Case& test :
       std::vector<Case>{{{x, y}, {x, z}, {x}}, {{x}, {y}, {}}}) {
    // Output label 1 stands for the first string, 2 for the second, 3 for
    // the empty one.
    const VectorFst<StdArc> fst =
        MakeFst(4, 0, {{0, a, 1, 0, 1}, {0, a, 2, 1, 2}, {2, b, 3, 0, 3}},
                {{1, 0}, {3, 0}});
    // Table slots 0 and 3 hold empty strings; slots 1 and 2 hold the case's two strings.
    const ArcMapFst<StdArc, RestrictGallicArc, StringTableMapper> gallic(
        fst, StringTableMapper({{}, test.first, test.second, {}}));
    // Input and output labels are equal, so the constructor takes the subset construction over
    // Gallic weights.
    DeterminizeFst<RestrictGallicArc> det(gallic);
    ArcIterator<Fst<RestrictGallicArc>> aiter(det, det.Start());
    // The start state must have the merged a arc before its weight is read.
    ASSERT_FALSE(aiter.Done());
    const RestrictGallicArc arc = aiter.Value();
    // The tropical weights are 0 and 1, so the arc gets min = 0.
    EXPECT_EQ(arc.weight, GWeight(string(test.arc), 0));
    // The residuals: what the strings keep after the shared label.
    const std::vector<int> rest1(test.first.begin() + test.arc.size(),
                                 test.first.end());
    const std::vector<int> rest2(test.second.begin() + test.arc.size(),
                                 test.second.end());
    // State 1 is final with weight 0, so the subset's final weight is its residual (rest1, 0).
    EXPECT_EQ(det.Final(arc.nextstate), GWeight(string(rest1), 0));
    ArcIterator<Fst<RestrictGallicArc>> next(det, arc.nextstate);
    ASSERT_FALSE(next.Done());
    // State 2's residual (rest2, 1) times the b arc's (empty, 0) gives (rest2, 1).
    EXPECT_EQ(next.Value().weight, GWeight(string(rest2), 1));
  }
}

TEST_F(DeterminizeTest, DelayedOutputsComeOutOnFinalArcs) {
  // a:x b:x ending in state 3; a:y b:y c:epsilon ending in state 6.
  const VectorFst<StdArc> fst = MakeFst(7, 0,
                                        {{0, a, x, 0, 1},
                                         {1, b, x, 0, 3},
                                         {0, a, y, 0, 4},
                                         {4, b, y, 0, 5},
                                         {5, c, 0, 0, 6}},
                                        {{3, 0}, {6, 0}});
  // Label 0 makes the final arcs epsilons, while 20 gives them a visible input label.
  for (const int final_arc_label : {0, 20}) {
    SCOPED_TRACE(final_arc_label);
    DeterminizeIntoOptions opts;
    opts.final_arc_label = final_arc_label;
    VectorFst<StdArc> out;
    DeterminizeInto(fst, &out, opts);
    EXPECT_FALSE(out.Properties(kError, false));
    int x_arcs = 0, y_superfinal = 0;
    for (StateIterator<Fst<StdArc>> siter(out); !siter.Done(); siter.Next()) {
      for (ArcIterator<Fst<StdArc>> aiter(out, siter.Value()); !aiter.Done();
           aiter.Next()) {
        const StdArc& arc = aiter.Value();
        // After a and b the outputs x and y still disagree, so both x labels owed at state 3 can
        // come out only on arcs that read final_arc_label.
        if (arc.ilabel == final_arc_label && arc.olabel == x) ++x_arcs;
        if (arc.ilabel == final_arc_label && arc.olabel == y) ++y_superfinal;
      }
    }
    EXPECT_EQ(x_arcs, 2) << Describe(out);
    // Path abc needs two y labels: the c arc writes one and a single final-label arc writes the
    // other.
    EXPECT_EQ(y_superfinal, 1) << Describe(out);
    // Only with label 0 do the result's paths read the same inputs as the input's paths; label 20
    // adds input symbols.
    if (final_arc_label == 0) {
      EXPECT_TRUE(SamePaths(Paths(fst), Paths(out), kTolerance))
          << Describe(out);
    }
    const DeterminizeFst<StdArc> det(
        fst, DeterminizeFstOptions(CacheOptions(), kDelta, final_arc_label));
    // A nonzero final label lets the lazy result report no input epsilons; with 0 the bit stays
    // unset.
    EXPECT_EQ(det.Properties(kNoInputEpsilons, false) != 0,
              final_arc_label != 0);
    EXPECT_EQ(det.Type(), "determinize");
  }
}

// Input a outputs either b or c, so the transducer is not functional and the sum of the two Gallic
// strings fails.
TEST_F(DeterminizeTest, NonFunctionalTransducerIsAnError) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, a, b, 1, 1}, {0, a, c, 2, 2}}, {{1, 0}, {2, 0}});
  ::testing::internal::CaptureStderr();
  VectorFst<StdArc> out;
  DeterminizeInto(fst, &out);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: StringWeight::Plus: unequal arguments"),
            std::string::npos)
      << err;
  EXPECT_TRUE(out.Properties(kError, false));
  // Once the error is known, a fresh copy has no start.
  DeterminizeFst<StdArc> det(fst);
  ::testing::internal::CaptureStderr();
  // These calls force the lazy FST to compute its start state and that state's successor, which
  // reaches the failing sum. The log is captured and then dropped.
  det.Final(det.Start());
  ArcIterator<Fst<StdArc>> aiter(det, det.Start());
  det.Final(aiter.Value().nextstate);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(det.Properties(kError, false));
  const DeterminizeFst<StdArc> copy(det, true);
  EXPECT_EQ(copy.Start(), kNoStateId);
}

// This is a plain TEST, not the fixture, so FLAGS_fst_error_fatal keeps its true setting and the
// same input aborts with a FATAL message.
TEST(DeterminizeDeathTest, NonFunctionalIsFatalByDefault) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, a, b, 1, 1}, {0, a, c, 2, 2}}, {{1, 0}, {2, 0}});
  VectorFst<StdArc> out;
  EXPECT_DEATH(DeterminizeInto(fst, &out),
               "FATAL: StringWeight::Plus: unequal arguments");
}

TEST_F(DeterminizeTest, Front) {
  // Equal labels on both sides, acceptor bit not yet known: the acceptor
  // road.
  VectorFst<StdArc> fst = MakeFst(
      3, 0, {{0, a, a, 1, 1}, {0, a, a, 2, 2}, {1, b, b, 0, 2}}, {{2, 0}});
  // Clearing both bits leaves the acceptor status unknown, so the constructor must check the arcs;
  // the equal labels make it pick the acceptor implementation.
  fst.SetProperties(0, kAcceptor | kNotAcceptor);
  DeterminizeFst<StdArc> det(fst);
  using FsaImpl =
      internal::DeterminizeFsaImpl<StdArc,
                                   DefaultCommonDivisor<TropicalWeight>>;
  EXPECT_NE(dynamic_cast<const FsaImpl*>(det.GetImpl()), nullptr);

  // Final alone expands nothing.
  const int start = det.Start();
  det.Final(start);
  EXPECT_FALSE(det.GetImpl()->HasArcs(start));
  // NumArcs expands the start state, and its two a arcs merge into one.
  EXPECT_EQ(det.NumArcs(start), 1U);
  EXPECT_TRUE(det.GetImpl()->HasArcs(start));

  // A safe copy starts with an empty cache and accepts the same paths.
  const DeterminizeFst<StdArc> copy(det, true);
  // The copy has not yet computed even its start state.
  EXPECT_FALSE(copy.GetImpl()->HasStart());
  // The tolerance is 0 because both sides compute exactly the same weights.
  EXPECT_TRUE(SamePaths(Paths(det), Paths(copy), 0));
  EXPECT_TRUE(SamePaths(Paths(fst), Paths(copy), 0));
}

// Distances to the final states are 3: 0.25, 1: 3.25, 2: 0.75 and 0: min(1 + 3.25, 2 + 0.75) =
// 2.75.
TEST_F(DeterminizeTest, Distances) {
  const VectorFst<StdArc> fst = MakeFst(
      4, 0,
      {{0, a, a, 1, 1}, {0, a, a, 2, 2}, {1, b, b, 3, 3}, {2, b, b, 0.5F, 3}},
      {{3, 0.25F}});
  std::vector<TropicalWeight> in_distances;
  // true asks for distances to the final states, which is what in_distances holds.
  ShortestDistance(fst, &in_distances, true);
  std::vector<TropicalWeight> out_dist = {TropicalWeight(7)};  // Emptied.
  {
    const DeterminizeFst<StdArc> det(fst, &in_distances, &out_dist);
    // Copying expands every state and fills out_dist. The result has arc a/1, then b/min(0 + 3, 1
    // + 0.5) = 1.5 to a state with final weight 0.25, so its start distance is again 2.75.
    VectorFst<StdArc> out(det);
    std::vector<TropicalWeight> expected;
    ShortestDistance(out, &expected, true);
    // The stale 7 must be replaced by one entry per result state.
    ASSERT_EQ(out_dist.size(), expected.size());
    for (size_t s = 0; s < expected.size(); ++s) {
      EXPECT_EQ(out_dist[s], expected[s]) << s;
    }
    ::testing::internal::CaptureStderr();
    // A safe copy is refused while an out_dist vector is attached: an error is logged and the copy
    // is marked with kError.
    const DeterminizeFst<StdArc> copy(det, true);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "DeterminizeFsaImpl: cannot copy with out_dist vector"),
              std::string::npos);
    EXPECT_TRUE(copy.Properties(kError, false));
  }
  const VectorFst<StdArc> transducer =
      MakeFst(2, 0, {{0, a, b, 0, 1}}, {{1, 0}});
  ::testing::internal::CaptureStderr();
  // Distances apply to acceptors only, so the a:b input logs two errors and yields an FST with
  // kError and no start state.
  const DeterminizeFst<StdArc> det(transducer, &in_distances, &out_dist);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: DeterminizeFst: distance to final states "
                     "computed for acceptors only"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("ERROR: DeterminizeFst: argument not an acceptor"),
            std::string::npos)
      << err;
  EXPECT_TRUE(det.Properties(kError, false));
  EXPECT_EQ(det.Start(), kNoStateId);
}

TEST_F(DeterminizeTest, BadInput) {
  VectorFst<StdArc> broken = MakeFst(2, 0, {{0, a, a, 0, 1}}, {{1, 0}});
  // The input is already marked with kError, so DeterminizeInto writes no states to out.
  broken.SetProperties(kError, kError);
  VectorFst<StdArc> out;
  DeterminizeInto(broken, &out);
  EXPECT_EQ(out.NumStates(), 0);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN and -inf arc weights must each leave kError on the result.
  for (const float bad : {nan, -inf}) {
    const VectorFst<StdArc> fst =
        MakeFst(3, 0, {{0, a, a, bad, 1}, {0, a, a, 1, 2}}, {{1, 0}, {2, 0}});
    VectorFst<StdArc> result;
    ::testing::internal::CaptureStderr();
    DeterminizeInto(fst, &result);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.Properties(kError, false)) << bad;
  }
}

// The best path, through a, costs 0 and the b path costs 5, which is more than 0 + 1. The b branch
// and state 2 are therefore pruned, leaving states 0 and 1.
TEST_F(DeterminizeTest, PruningThreshold) {
  const VectorFst<StdArc> fst =
      MakeFst(3, 0, {{0, a, a, 0, 1}, {0, b, b, 5, 2}}, {{1, 0}, {2, 0}});
  DeterminizeIntoOptions opts;
  opts.prune_weight = TropicalWeight(1);
  VectorFst<StdArc> out;
  DeterminizeInto(fst, &out, opts);
  EXPECT_EQ(out.NumStates(), 2) << Describe(out);
}

}  // namespace
}  // namespace nlp_fst
