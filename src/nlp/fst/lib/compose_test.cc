/*
 * Tests the eager Compose and the lazy ComposeFst. Random operands are checked against an oracle
 * that joins the two operands' path tables, using helpers that sort arcs or turn epsilons into a
 * real label so that each filter's expected relation can be computed. Small hand-traced machines
 * then fix which epsilon path each filter keeps and which operand is searched. Further tests cover
 * how often the operands are asked questions, the composition matcher's answers, cache copies, an
 * output that is also an operand, empty operands, and the error and fatal paths under the settings
 * FlagScope installs.
 */
#include "nlp/fst/lib/compose.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/non_fatal_errors_for_test.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::testing::HasSubstr;
using testing::LabelPair;
using testing::MakeFst;
using testing::Paths;
using testing::PathTable;
using testing::SamePaths;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The join of two relations: (x, z) for (x, y) in t1 and (y, z) in t2, at
// the least total weight.
PathTable Join(const PathTable& t1, const PathTable& t2) {
  // Keeps the least w1 + w2 for each (input, output) pair. For example, (a,b) at 1 with (b,c) at 2
  // and (a,b') at 0 with (b',c) at 0.5 gives (a,c) at 0.5.
  PathTable join;
  for (const auto& [p1, w1] : t1) {
    for (const auto& [p2, w2] : t2) {
      // Two paths join only when the first path's output string equals the second path's input
      // string; an epsilon contributes nothing to these strings unless MarkEpsilons has renamed
      // it.
      if (p1.second != p2.first) continue;
      const LabelPair pair(p1.first, p2.second);
      auto it = join.find(pair);
      if (it == join.end() || w1 + w2 < it->second) join[pair] = w1 + w2;
    }
  }
  return join;
}

// fst with every epsilon of one side replaced by label 99, so that the
// oracle keeps it in the label strings.
VectorFst<StdArc> MarkEpsilons(const VectorFst<StdArc>& fst, bool output) {
  VectorFst<StdArc> marked(fst);
  for (int s = 0; s < marked.NumStates(); ++s) {
    for (MutableArcIterator<VectorFst<StdArc>> aiter(&marked, s); !aiter.Done();
         aiter.Next()) {
      StdArc arc = aiter.Value();
      // label is a reference into the local arc, so the rename reaches arc before SetValue writes
      // it back.
      int& label = output ? arc.olabel : arc.ilabel;
      if (label == 0) label = 99;
      aiter.SetValue(arc);
    }
  }
  return marked;
}

// fst with the arcs of every state sorted by output or input label.
VectorFst<StdArc> SortedArcs(const VectorFst<StdArc>& fst, bool output) {
  VectorFst<StdArc> sorted;
  // Every state is added before any arc, so the copy keeps the same ids, start state and final
  // weights; only the order of arcs changes.
  for (int s = 0; s < fst.NumStates(); ++s) sorted.AddState();
  sorted.SetStart(fst.Start());
  for (int s = 0; s < fst.NumStates(); ++s) {
    sorted.SetFinal(s, fst.Final(s));
    std::vector<StdArc> arcs;
    for (ArcIterator<Fst<StdArc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      arcs.push_back(aiter.Value());
    }
    // stable_sort keeps arcs with equal labels in their stored order, so ties keep the order of
    // the source.
    std::stable_sort(
        arcs.begin(), arcs.end(), [output](const StdArc& a, const StdArc& b) {
          return output ? a.olabel < b.olabel : a.ilabel < b.ilabel;
        });
    for (const StdArc& arc : arcs) sorted.AddArc(s, arc);
  }
  return sorted;
}

VectorFst<StdArc> Composed(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
                           int filter, bool connect = true) {
  VectorFst<StdArc> out;
  // connect and the filter code pass straight through; the random test runs both connect settings.
  Compose(fst1, fst2, &out, ComposeOptions(connect, filter));
  return out;
}

TEST(ComposeTest, RelationIsTheJoinForEveryEpsilonFilter) {
  testing::RandomFstOptions opts;
  opts.nstates = 5;
  opts.narcs = 9;
  opts.epsilon_share = 0.35F;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    // Operand 1 sorted on output labels for the odd seeds, operand 2 on
    // input labels for the even ones, both for every third.
    VectorFst<StdArc> fst1 = testing::RandomFst(seed, opts);
    // The seed + 1000 offset gives operand 2 a different random machine from operand 1.
    VectorFst<StdArc> fst2 = testing::RandomFst(seed + 1000, opts);
    // Seed 1 sorts only fst1, seed 2 only fst2 and seed 6 both, so no seed leaves both operands
    // without this sort and the composition must pick whichever side it can search.
    if (seed % 2 == 1 || seed % 3 == 0) fst1 = SortedArcs(fst1, true);
    if (seed % 2 == 0 || seed % 3 == 0) fst2 = SortedArcs(fst2, false);
    const PathTable join = Join(Paths(fst1), Paths(fst2));
    for (const int filter : {kComposeAutoFilter, kComposeSequenceFilter,
                             kComposeAltSequenceFilter, kComposeMatchFilter}) {
      SCOPED_TRACE(filter);
      EXPECT_TRUE(SamePaths(join, Paths(Composed(fst1, fst2, filter))));
      // Without connect, the extra dead states must add no accepted path.
      EXPECT_TRUE(SamePaths(join, Paths(Composed(fst1, fst2, filter, false))));
    }
    // Operands that hand out iterator objects with one reused arc buffer.
    testing::LazyTestFst lazy1(fst1);
    testing::LazyTestFst lazy2(fst2);
    // Properties are computed in full from the vector FSTs, so the lazy wrappers report the same
    // sortedness the composition uses to choose its matchers.
    lazy1.set_properties(fst1.Properties(kFstProperties, true));
    lazy2.set_properties(fst2.Properties(kFstProperties, true));
    EXPECT_TRUE(
        SamePaths(join, Paths(Composed(lazy1, lazy2, kComposeMatchFilter))));
    // The null filter matches epsilons as a label, and only with epsilons.
    const PathTable literal =
        Join(Paths(MarkEpsilons(fst1, true)), Paths(MarkEpsilons(fst2, false)));
    // Marking operand 1's output epsilons and operand 2's input epsilons as 99 turns them into an
    // ordinary shared label, so the plain join gives the relation of literal epsilon matching.
    EXPECT_TRUE(
        SamePaths(literal, Paths(Composed(fst1, fst2, kComposeNullFilter))));
  }
}

// Operand 1: 0 -1:0-> 1 -5:7-> 3, 0 -2:7-> 3; operand 2: 0 -0:2-> 1 -7:9->
// 3, 0 -7:8-> 3. The pair of epsilon targets (1, 1) is reached once, in the
// filter's order.
TEST(ComposeTest, EpsilonPairIsReachedOncePerFilter) {
  const VectorFst<StdArc> fst1 = MakeFst(
      4, 0, {{0, 1, 0, 0, 1}, {0, 2, 7, 0, 3}, {1, 5, 7, 0, 3}}, {{3, 0}});
  const VectorFst<StdArc> fst2 = MakeFst(
      4, 0, {{0, 0, 2, 0, 1}, {0, 7, 8, 0, 3}, {1, 7, 9, 0, 3}}, {{3, 0}});
  struct Case {
    int filter;
    std::vector<std::string> paths;
  };
  // The pair (1, 1) is reached by one route per filter. Under the sequence filter, operand 1's
  // epsilon comes first, then operand 2's. The alt sequence filter takes them in the reverse
  // order. The match filter moves on both epsilons at once, giving the arc 1:2. The null filter
  // matches an epsilon only with an epsilon, so 1:0 5:8 and 0:2 2:9 vanish.
  const Case cases[] = {
      {kComposeSequenceFilter, {"0:2 2:9", "1:0 0:2 5:9", "1:0 5:8", "2:8"}},
      {kComposeAltSequenceFilter, {"0:2 1:0 5:9", "0:2 2:9", "1:0 5:8", "2:8"}},
      {kComposeMatchFilter, {"0:2 2:9", "1:0 5:8", "1:2 5:9", "2:8"}},
      {kComposeNullFilter, {"1:2 5:9", "2:8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<std::string> paths =
        testing::PathStrings(Composed(fst1, fst2, c.filter));
    // Sorted, so the comparison does not depend on the order in which paths are listed.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(c.paths, paths);
  }
  // Unconnected, the null filter still builds no one-sided epsilon move.
  const VectorFst<StdArc> null =
      Composed(fst1, fst2, kComposeNullFilter, false);
  // Even states left in by the unconnected run must have no arc with label 0 on either side.
  for (int s = 0; s < null.NumStates(); ++s) {
    for (ArcIterator<Fst<StdArc>> aiter(null, s); !aiter.Done(); aiter.Next()) {
      EXPECT_FALSE(aiter.Value().ilabel == 0 || aiter.Value().olabel == 0);
    }
  }
}

// A first-operand state with only output epsilons, not final, blocks the
// second operand's moves alone under the sequence filter.
TEST(ComposeTest, SequenceFilterWaitsForAllEpsilonState) {
  const VectorFst<StdArc> fst1 =
      MakeFst(3, 0, {{0, 1, 0, 0, 1}, {1, 2, 5, 0, 2}}, {{2, 0}});
  const VectorFst<StdArc> fst2 =
      MakeFst(3, 0, {{0, 0, 3, 0, 1}, {1, 5, 6, 0, 2}}, {{2, 0}});
  // The output is unconnected, so any move the filter allowed would show up as an arc. At (0, 0),
  // operand 1's only arc has an output epsilon and state 0 is not final, so operand 2's 0:3 waits
  // until operand 1 reaches state 1; then 2:5 meets 5:6.
  const VectorFst<StdArc> out =
      Composed(fst1, fst2, kComposeSequenceFilter, false);
  ASSERT_NE(out.Start(), kNoStateId);
  // From the start only operand 1 moves.
  std::vector<std::string> first;
  for (ArcIterator<Fst<StdArc>> aiter(out, out.Start()); !aiter.Done();
       aiter.Next()) {
    first.push_back(std::to_string(aiter.Value().ilabel) + ":" +
                    std::to_string(aiter.Value().olabel));
  }
  EXPECT_EQ(std::vector<std::string>({"1:0"}), first);
  EXPECT_EQ(std::vector<std::string>({"1:0 0:3 2:6"}),
            testing::PathStrings(out));
}

// A lazily read FST that counts the questions its filter and composition
// ask of it: epsilon counts and final weights. Copies share the count.
class CountingFst : public testing::LazyTestFst {
 public:
  // Both overrides bump the shared counter before delegating. Copy builds a new wrapper on the
  // same counter, so questions sent through copies the composition makes are still counted in the
  // test's variable.
  CountingFst(const VectorFst<StdArc>& fst, int* calls)
      : LazyTestFst(fst), fst_(fst), calls_(calls) {
    set_properties(fst.Properties(kFstProperties, true));
  }
  size_t NumOutputEpsilons(StateId s) const override {
    ++*calls_;
    return LazyTestFst::NumOutputEpsilons(s);
  }
  Weight Final(StateId s) const override {
    ++*calls_;
    return LazyTestFst::Final(s);
  }
  CountingFst* Copy(bool safe) const override {
    (void)safe;
    return new CountingFst(fst_, calls_);
  }

 private:
  const VectorFst<StdArc>& fst_;
  int* calls_;
};

TEST(ComposeTest, FiltersAndFinalWeightsAskTheOperandsOnlyWhenNeeded) {
  const VectorFst<StdArc> fst =
      MakeFst(2, 0, {{0, 0, 0, 0, 1}, {0, 1, 1, 0, 1}}, {{1, 0}});
  int calls1 = 0;
  int calls2 = 0;
  const CountingFst counting1(fst, &calls1);
  const CountingFst counting2(fst, &calls2);
  using M = Matcher<Fst<StdArc>>;
  // The filter is built on its own, with no composition, so only its own SetState calls reach the
  // counters.
  SequenceComposeFilter<M> filter(counting1, counting2);
  filter.SetState(0, 0, CharFilterState(0));
  // The first SetState asks operand 1 at least once. Repeating the same triple asks nothing more.
  // A new filter state asks again exactly as many times as the first call did.
  const int once = calls1;
  EXPECT_GT(once, 0);
  filter.SetState(0, 0, CharFilterState(0));
  EXPECT_EQ(once, calls1);
  filter.SetState(0, 0, CharFilterState(1));
  EXPECT_EQ(2 * once, calls1);
  // State 0 of operand 1 is not final: operand 2 is not asked.
  const ComposeFst<StdArc> composed(counting1, counting2);
  // The counter is reset here so that only the Start and Final calls on the next line are counted;
  // neither may ask operand 2 anything.
  calls2 = 0;
  EXPECT_EQ(StdArc::Weight::Zero(), composed.Final(composed.Start()));
  EXPECT_EQ(0, calls2);
}

// The arcs of the composed start state, in order.
std::string StartArcs(const Fst<StdArc>& fst) {
  std::string text;
  for (ArcIterator<Fst<StdArc>> aiter(fst, fst.Start()); !aiter.Done();
       aiter.Next()) {
    text += std::to_string(aiter.Value().ilabel) + ":" +
            std::to_string(aiter.Value().olabel) + " ";
  }
  return text;
}

TEST(ComposeTest, MatchSideFollowsSortedness) {
  // With the second setting at 2, the composition logs its match type and its visit counts, which
  // the test reads back from stderr.
  FlagScope flags(true, 2);
  // Both operands have two arcs at the start: one epsilon, one label.
  const VectorFst<StdArc> fst1 =
      MakeFst(3, 0, {{0, 1, 0, 0, 1}, {0, 2, 5, 0, 2}}, {{1, 0}, {2, 0}});
  const VectorFst<StdArc> sorted2 =
      MakeFst(3, 0, {{0, 0, 3, 0, 1}, {0, 5, 7, 0, 2}}, {{1, 0}, {2, 0}});
  const VectorFst<StdArc> unsorted2 =
      MakeFst(3, 0, {{0, 5, 7, 0, 2}, {0, 0, 3, 0, 1}}, {{1, 0}, {2, 0}});
  {
    CaptureStderr();
    const ComposeFst<StdArc> composed(fst1, unsorted2);
    // unsorted2 cannot be searched on its input labels, so only operand 1's output side is
    // matched.
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("): Match type: output\n"));
    // Operand 2 is walked in stored order after its loop, which finds
    // operand 1's epsilon.
    EXPECT_EQ("1:0 2:7 0:3 ", StartArcs(composed));
  }
  CaptureStderr();
  {
    // Operand 1 is walked, so its implicit loop comes first and meets operand 2's 0:3; next 1:0
    // meets operand 2's loop; last 2:5 meets 5:7.
    const ComposeFst<StdArc> composed(fst1, sorted2);
    // Equal arc counts: operand 2 is searched, operand 1 walked.
    EXPECT_EQ("0:3 1:0 2:7 ", StartArcs(composed));
  }
  const std::string log = GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("): Match type: both\n"));
  EXPECT_THAT(log, HasSubstr("): Begin\n"));
  // The start, the two one-sided epsilon targets and the label target.
  EXPECT_THAT(log, HasSubstr("): End: # of visited states: 4\n"));
}

TEST(ComposeTest, AutoFilterSaysNoLookAheadAtVerbosityTwo) {
  const VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  VectorFst<StdArc> out;
  {
    // With the second setting at 1, Compose writes nothing to stderr. At 2 it must log the auto
    // filter's choice before the Begin line, so the choice is made before expansion starts.
    FlagScope flags(true, 1);
    CaptureStderr();
    Compose(fst, fst, &out);
    EXPECT_EQ("", GetCapturedStderr());
  }
  FlagScope flags(true, 2);
  CaptureStderr();
  Compose(fst, fst, &out);
  const std::string log = GetCapturedStderr();
  const size_t choice =
      log.find("INFO: ComposeFst: Default composition (no look-ahead)\n");
  ASSERT_NE(choice, std::string::npos);
  EXPECT_LT(choice, log.find("): Begin"));
}

TEST(ComposeTest, ComposeFstMatcherAnswersEpsilonWithItsLoop) {
  FlagScope flags(true, 1);
  using M = Matcher<Fst<StdArc>>;
  using Filter = SequenceComposeFilter<M>;
  const VectorFst<StdArc> fst1 =
      MakeFst(2, 0, {{0, 0, 4, 0, 1}, {0, 1, 2, 0.5F, 1}}, {{1, 0}});
  const VectorFst<StdArc> fst2 =
      MakeFst(2, 0, {{0, 0, 6, 0, 1}, {0, 2, 3, 0.25F, 1}}, {{1, 0}});
  // Both matchers on input labels, so that input matching can be offered.
  ComposeFstOptions<StdArc, M, Filter> opts;
  // Both matchers are allocated here and handed to the composition through opts.
  opts.matcher1 = new M(fst1, kMatchInput);
  opts.matcher2 = new M(fst2, kMatchInput);
  CaptureStderr();
  const ComposeFst<StdArc> composed(fst1, fst2, opts);
  MatcherBase<StdArc>* output = composed.InitMatcher(kMatchOutput);
  MatcherBase<StdArc>* matcher = composed.InitMatcher(kMatchInput);
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("Creating ComposeFstMatcher"));
  // These matchers give no way to match on output, so InitMatcher returns null for it.
  EXPECT_EQ(output, nullptr);
  ASSERT_NE(matcher, nullptr);
  const int start = composed.Start();
  matcher->SetState(start);
  // Find(0) answers with the loop alone, an arc of kNoLabel:0 back to the start, so Done holds
  // after a single Next.
  ASSERT_TRUE(matcher->Find(0));
  ASSERT_FALSE(matcher->Done());
  EXPECT_EQ(kNoLabel, matcher->Value().ilabel);
  EXPECT_EQ(0, matcher->Value().olabel);
  EXPECT_EQ(start, matcher->Value().nextstate);
  matcher->Next();
  EXPECT_TRUE(matcher->Done());
  // fst1's 1:2 at 0.5 meets fst2's 2:3 at 0.25, giving 1:3 at the tropical product 0.5 + 0.25 =
  // 0.75.
  ASSERT_TRUE(matcher->Find(1));
  EXPECT_EQ(1, matcher->Value().ilabel);
  EXPECT_EQ(3, matcher->Value().olabel);
  EXPECT_FLOAT_EQ(0.75F, matcher->Value().weight.Value());
  // No arc of fst1 has input label 7, so nothing is found.
  EXPECT_FALSE(matcher->Find(7));
  delete matcher;
}

TEST(ComposeTest, CopiesShareOrSplitTheCache) {
  const VectorFst<StdArc> fst1 =
      MakeFst(3, 0, {{0, 1, 1, 0, 1}, {1, 2, 2, 0, 2}}, {{2, 0}});
  const ComposeFst<StdArc> composed(fst1, fst1);
  // Describing the original first fills the shared cache. The shallow copy then reads that cache,
  // while the deep copy starts from a copy of it. Deleting both copies must leave the original's
  // description unchanged.
  const std::string expected = testing::Describe(composed);
  ComposeFst<StdArc>* shallow = composed.Copy(false);
  ComposeFst<StdArc>* deep = composed.Copy(true);
  EXPECT_EQ(expected, testing::Describe(*shallow));
  EXPECT_EQ(expected, testing::Describe(*deep));
  delete shallow;
  delete deep;
  EXPECT_EQ(expected, testing::Describe(composed));
}

// The output may be one of the operands: the composition reads its own
// copies of them.
TEST(ComposeTest, OutputMayBeAnOperand) {
  VectorFst<StdArc> fst1 =
      MakeFst(3, 0, {{0, 1, 2, 0.5F, 1}, {1, 3, 4, 0, 2}}, {{2, 0}});
  const VectorFst<StdArc> fst2 =
      MakeFst(3, 0, {{0, 2, 5, 0, 1}, {1, 4, 6, 1, 2}}, {{2, 0}});
  // The expected table is taken before the call, while fst1 still holds operand 1.
  const PathTable expected = Join(Paths(fst1), Paths(fst2));
  Compose(fst1, fst2, &fst1, ComposeOptions(true, kComposeSequenceFilter));
  EXPECT_TRUE(SamePaths(expected, Paths(fst1)));
  // 1:2 meets 2:5 and 3:4 meets 4:6, so one path 1:5 3:6 remains, at a weight of 0.5 + 1.
  EXPECT_EQ(std::vector<std::string>({"1:5 3:6"}), testing::PathStrings(fst1));
}

TEST(ComposeTest, EmptyOperandGivesEmptyOutput) {
  const VectorFst<StdArc> fst = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  const VectorFst<StdArc> empty;
  for (const bool connect : {false, true}) {
    // out starts as a copy of fst, which shows that an empty operand replaces the output with an
    // empty machine rather than leaving it as it was; no error bit is set.
    VectorFst<StdArc> out = fst;
    Compose(empty, fst, &out, ComposeOptions(connect, kComposeAutoFilter));
    EXPECT_EQ(out.Start(), kNoStateId);
    EXPECT_EQ(out.NumStates(), 0);
    Compose(fst, empty, &out, ComposeOptions(connect, kComposeMatchFilter));
    EXPECT_EQ(out.NumStates(), 0);
    EXPECT_FALSE(out.Properties(kError, false));
  }
}

TEST(ComposeTest, ErrorsLeaveAnEmptyOutputWithTheErrorBit) {
  // With errors non-fatal, each failure is reported on stderr and marked on the output instead of
  // ending the process.
  FlagScope flags(false, 0);
  const VectorFst<StdArc> good = MakeFst(2, 0, {{0, 1, 1, 0, 1}}, {{1, 0}});
  const VectorFst<StdArc> unsorted =
      MakeFst(2, 0, {{0, 3, 3, 0, 1}, {0, 1, 1, 0, 1}}, {{1, 0}});
  struct Case {
    const char* name;
    const Fst<StdArc>* fst1;
    const Fst<StdArc>* fst2;
    int filter;
    const char* message;
  };
  SymbolTable syms1("a");
  syms1.AddSymbol("<eps>", 0);
  syms1.AddSymbol("x", 1);
  SymbolTable syms2("b");
  syms2.AddSymbol("<eps>", 0);
  syms2.AddSymbol("y", 1);
  VectorFst<StdArc> with_out = good;
  with_out.SetOutputSymbols(&syms1);
  VectorFst<StdArc> with_in = good;
  with_in.SetInputSymbols(&syms2);
  // The cases, in order: neither operand can be searched because state 0 lists label 3 before
  // label 1; the output symbols of operand 1 differ from the input symbols of operand 2; two
  // filter codes outside the known set.
  const Case cases[] = {
      {"unsorted", &unsorted, &unsorted, kComposeSequenceFilter,
       "ERROR: ComposeFst: 1st argument cannot match on output labels and "
       "2nd argument cannot match on input labels (sort?).\n"},
      {"symbols", &with_out, &with_in, kComposeAutoFilter,
       "ERROR: ComposeFst: output symbol table of 1st argument does not "
       "match input symbol table of 2nd argument\n"},
      {"filter 7", &good, &good, 7, "ERROR: Compose: Unknown filter type: 7\n"},
      {"filter -1", &good, &good, -1,
       "ERROR: Compose: Unknown filter type: -1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool connect : {false, true}) {
      // out starts non-empty so the test shows that a failure clears it.
      VectorFst<StdArc> out = good;
      CaptureStderr();
      Compose(*c.fst1, *c.fst2, &out, ComposeOptions(connect, c.filter));
      EXPECT_THAT(GetCapturedStderr(), HasSubstr(c.message));
      EXPECT_TRUE(out.Properties(kError, false));
      EXPECT_EQ(out.Start(), kNoStateId);
      EXPECT_EQ(out.NumStates(), 0);
    }
  }
  // The lazy composition itself reports the bit and has no start.
  CaptureStderr();
  const ComposeFst<StdArc> composed(unsorted, unsorted);
  GetCapturedStderr();
  EXPECT_TRUE(composed.Properties(kError, false));
  EXPECT_EQ(composed.Start(), kNoStateId);
}

TEST(ComposeDeathTest, UnsortedOperandsAreFatalByDefault) {
  // With the default settings, errors are fatal: the process exits with code 1 after a FATAL
  // message.
  const VectorFst<StdArc> unsorted =
      MakeFst(2, 0, {{0, 3, 3, 0, 1}, {0, 1, 1, 0, 1}}, {{1, 0}});
  VectorFst<StdArc> out;
  EXPECT_EXIT(Compose(unsorted, unsorted, &out), ::testing::ExitedWithCode(1),
              "FATAL: ComposeFst: 1st argument");
}

}  // namespace
}  // namespace nlp_fst
