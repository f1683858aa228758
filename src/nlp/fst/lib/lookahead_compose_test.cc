// Composition with look-ahead grammars: the automatic filter choice, the
// road equivalence with the sequence filter over the plain grammar, and the
// look-ahead filter stack's rules.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "nlp/fst/lib/arc_sort.h"
#include "nlp/fst/lib/compose.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/label_reachable.h"
#include "nlp/fst/lib/lookahead_filter.h"
#include "nlp/fst/lib/lookahead_fst.h"
#include "nlp/fst/lib/non_fatal_errors_for_test.h"
#include "nlp/fst/lib/path_oracle_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using testing::Paths;
using testing::PathTable;
using testing::RandomFst;
using testing::RandomFstOptions;
using testing::SamePaths;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

const char kILabelType[] =
    "compact_low_order_label_densifying_4424_shrunk_array_ilabel_lookahead";
const char kOLabelType[] =
    "compact_low_order_label_densifying_4424_shrunk_array_olabel_lookahead";

std::unique_ptr<Fst<StdArc>> Convert(const std::string& type,
                                     const Fst<StdArc>& fst) {
  const auto* entry = FstRegister<StdArc>::Singleton()->LookupEntry(type);
  EXPECT_NE(entry, nullptr) << type;
  return std::unique_ptr<Fst<StdArc>>(entry->converter(fst));
}

// The reachability data of a converted grammar's looked-ahead side.
AddOnPair::Data* DataOf(const Fst<StdArc>& fst, bool input) {
  using IFst = StdILabelLookAheadFst<uint32_t, uint32_t>;
  using OFst = StdOLabelLookAheadFst<uint32_t, uint32_t>;
  const AddOnPair* pair = input ? static_cast<const IFst&>(fst).GetAddOn()
                                : static_cast<const OFst&>(fst).GetAddOn();
  return input ? pair->First() : pair->Second();
}

// A linear acceptor of the labels.
VectorFst<StdArc> StringFst(const std::vector<int>& labels) {
  VectorFst<StdArc> fst;
  fst.SetStart(fst.AddState());
  for (const int l : labels) {
    const int next = fst.AddState();
    fst.AddArc(next - 1, StdArc(l, l, 0.0F, next));
  }
  fst.SetFinal(fst.NumStates() - 1, 0.0F);
  return fst;
}

// Every string of length 0 to 3 over labels 1 to 3.
std::vector<std::vector<int>> Strings() {
  std::vector<std::vector<int>> strings = {{}};
  for (size_t i = 0; i < strings.size(); ++i) {
    if (strings[i].size() == 3) continue;
    for (int l = 1; l <= 3; ++l) {
      std::vector<int> longer = strings[i];
      longer.push_back(l);
      strings.push_back(longer);
    }
  }
  return strings;
}

// Small grammars: dead branches (state 3 cannot reach a final state),
// epsilons on both sides, final weights, one-arc states; then random ones.
std::vector<VectorFst<StdArc>> Grammars() {
  std::vector<VectorFst<StdArc>> grammars;
  VectorFst<StdArc> g;
  for (int s = 0; s < 6; ++s) g.AddState();
  g.SetStart(0);
  g.AddArc(0, StdArc(1, 2, 0.5F, 1));
  g.AddArc(0, StdArc(2, 0, 0.25F, 2));
  g.AddArc(0, StdArc(1, 3, 1.0F, 3));   // dead
  g.AddArc(1, StdArc(0, 1, 0.75F, 4));  // one arc
  g.AddArc(2, StdArc(3, 3, 0.3F, 4));
  g.AddArc(2, StdArc(0, 0, 0.1F, 5));
  g.AddArc(3, StdArc(2, 2, 0.0F, 3));
  g.AddArc(4, StdArc(2, 1, 0.2F, 5));
  g.SetFinal(4, 0.5F);
  g.SetFinal(5, 1.25F);
  grammars.push_back(g);
  RandomFstOptions opts;
  opts.nstates = 6;
  opts.narcs = 12;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    grammars.push_back(RandomFst(seed, opts));
  }
  return grammars;
}

// The composition with connect off: its states are those visited.
VectorFst<StdArc> ComposeAll(const Fst<StdArc>& fst1, const Fst<StdArc>& fst2,
                             int32_t filter) {
  VectorFst<StdArc> out;
  Compose(fst1, fst2, &out, ComposeOptions(false, filter));
  return out;
}

TEST(LookAheadComposeTest, RoadEquivalenceOnEitherSide) {
  const std::vector<VectorFst<StdArc>> grammars = Grammars();
  for (size_t g = 0; g < grammars.size(); ++g) {
    for (const bool grammar_second : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << "grammar " << g
                   << (grammar_second ? " second" : " first"));
      const VectorFst<StdArc>& grammar = grammars[g];
      std::unique_ptr<Fst<StdArc>> la =
          Convert(grammar_second ? kILabelType : kOLabelType, grammar);
      ASSERT_NE(la, nullptr);
      LabelReachable reachable(DataOf(*la, grammar_second));
      int nonempty = 0;
      for (const std::vector<int>& s : Strings()) {
        const VectorFst<StdArc> input = StringFst(s);
        VectorFst<StdArc> relabeled = input;
        // The input is relabeled on the side it meets the grammar with.
        reachable.Relabel(&relabeled, !grammar_second);
        const VectorFst<StdArc> expected =
            grammar_second ? ComposeAll(input, grammar, kComposeSequenceFilter)
                           : ComposeAll(grammar, input, kComposeSequenceFilter);
        const VectorFst<StdArc> actual =
            grammar_second ? ComposeAll(relabeled, *la, kComposeAutoFilter)
                           : ComposeAll(*la, relabeled, kComposeAutoFilter);
        // Each push is quantised to 1/1024 in the state, exact on the arc.
        EXPECT_TRUE(SamePaths(Paths(expected), Paths(actual), 12.0F / 2048));
        EXPECT_LE(actual.NumStates(), expected.NumStates());
        EXPECT_FALSE(actual.Properties(kError, false));
        if (expected.NumStates() > 0) ++nonempty;
      }
      if (g == 0) EXPECT_GT(nonempty, 3);
    }
  }
}

TEST(LookAheadComposeTest, ChoiceLines) {
  // Operand 1 sorted on its output side, operand 2 on its input side.
  VectorFst<StdArc> grammar = Grammars()[0];
  ArcSortMapper<StdArc, ILabelCompare<StdArc>> isorter(grammar,
                                                       ILabelCompare<StdArc>());
  StateMap(&grammar, &isorter);
  VectorFst<StdArc> ogrammar = grammar;
  ArcSortMapper<StdArc, OLabelCompare<StdArc>> osorter(ogrammar,
                                                       OLabelCompare<StdArc>());
  StateMap(&ogrammar, &osorter);
  std::unique_ptr<Fst<StdArc>> ifst = Convert(kILabelType, grammar);
  std::unique_ptr<Fst<StdArc>> ofst = Convert(kOLabelType, grammar);
  struct Case {
    const Fst<StdArc>* fst1;
    const Fst<StdArc>* fst2;
    const char* line;
  };
  const Case cases[] = {
      {&ogrammar, &grammar, "ComposeFst: Default composition (no look-ahead)"},
      {&ogrammar, ifst.get(), "ComposeFst: Lookahead on fst2"},
      {ofst.get(), &grammar, "ComposeFst: Lookahead on fst1"},
      {ofst.get(), ifst.get(), "ComposeFst: Lookahead on fst1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const int v : {1, 2}) {
      FlagScope flags(false, v);
      VectorFst<StdArc> out;
      CaptureStderr();
      Compose(*c.fst1, *c.fst2, &out);
      const std::string log = GetCapturedStderr();
      const std::string line = std::string("INFO: ") + c.line + "\n";
      const size_t at = log.find(line);
      if (v == 1) {
        EXPECT_EQ(log.find("ComposeFst: "), std::string::npos) << log;
        continue;
      }
      ASSERT_NE(at, std::string::npos) << log;
      const size_t after = at + line.size();
      EXPECT_EQ(log.find("ComposeFst: Lookahead", after), std::string::npos);
      EXPECT_EQ(log.find("ComposeFst: Default", after), std::string::npos);
      EXPECT_LT(at, log.find("): Begin"));
      EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    }
  }
}

TEST(LookAheadComposeTest, BadInput) {
  FlagScope flags(false, 0);
  const VectorFst<StdArc> grammar = Grammars()[0];
  std::unique_ptr<Fst<StdArc>> ifst = Convert(kILabelType, grammar);
  // Labels far above the reachability indices: an input that is not
  // relabeled meets nothing.
  VectorFst<StdArc> big;
  big.AddState();
  big.AddState();
  big.SetStart(0);
  big.SetFinal(1, 0.5F);
  big.AddArc(0, StdArc(100, 5, 0.25F, 1));
  big.AddArc(0, StdArc(200, 6, 0.25F, 1));
  std::unique_ptr<Fst<StdArc>> bigla = Convert(kILabelType, big);
  VectorFst<StdArc> relabeled = StringFst({200});
  LabelReachable(DataOf(*bigla, true)).Relabel(&relabeled, false);
  VectorFst<StdArc> out;
  Compose(relabeled, *bigla, &out);
  EXPECT_EQ(out.NumStates(), 2);
  Compose(StringFst({200}), *bigla, &out);
  EXPECT_EQ(out.NumStates(), 0);

  // Unsorted on its output side: the reachability scan fails.
  VectorFst<StdArc> unsorted;
  unsorted.AddState();
  unsorted.AddState();
  unsorted.SetStart(0);
  unsorted.SetFinal(1, 0.0F);
  unsorted.AddArc(0, StdArc(1, 3, 0.0F, 1));
  unsorted.AddArc(0, StdArc(1, 1, 0.0F, 1));
  unsorted.SetProperties(kNotOutputLabelSorted,
                         kOutputLabelSorted | kNotOutputLabelSorted);
  CaptureStderr();
  Compose(unsorted, *ifst, &out);
  const std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("ERROR: LabelReachable::ReachInit: fst is not sorted"),
            std::string::npos)
      << log;
  EXPECT_EQ(out.NumStates(), 0);
  EXPECT_TRUE(out.Properties(kError, false));

  // Plain operands forced into a stack: one three-part line, kError.
  CaptureStderr();
  const ComposeFstOptions<StdArc, LookAheadHolder, LookAheadSequenceStack,
                          LookAheadComposeStateTable>
      opts;
  const ComposeFst<StdArc> forced(grammar, grammar, opts);
  const std::string forced_log = GetCapturedStderr();
  const std::string three =
      "ERROR: LookAheadComposeFilter: 1st argument cannot match/look-ahead "
      "on output labels and 2nd argument cannot match/look-ahead on input "
      "labels.\n";
  ASSERT_NE(forced_log.find(three), std::string::npos) << forced_log;
  EXPECT_EQ(forced_log.find(three, forced_log.find(three) + 1),
            std::string::npos);
  EXPECT_TRUE(forced.Properties(kError, true));
  EXPECT_EQ(forced.Start(), kNoStateId);
}

// The stack over a string and a grammar looked ahead on its input side:
// grammar 0 -eps/0.25-> 1 (one arc), 1 -a-> 2, 1 -b-> 3, 2 and 3 final;
// the string reads a once, with weight w.
class LookAheadStackTest : public ::testing::Test {
 protected:
  using Stack = LookAheadSequenceStack;
  using FS = LookAheadFilterState;

  void Build(float w) {
    VectorFst<StdArc> g;
    for (int s = 0; s < 4; ++s) g.AddState();
    g.SetStart(0);
    g.AddArc(0, StdArc(0, 0, 0.25F, 1));
    g.AddArc(1, StdArc(1, 1, 0.0F, 2));
    g.AddArc(1, StdArc(2, 2, 0.0F, 3));
    g.SetFinal(2, 0.0F);
    g.SetFinal(3, 0.0F);
    grammar_ = Convert(kILabelType, g);
    LabelReachable reachable(DataOf(*grammar_, true));
    a_ = reachable.Relabel(1);
    b_ = reachable.Relabel(2);
    input_ = StringFst({1});
    input_.DeleteArcs(0);
    input_.AddArc(0, StdArc(1, a_, w, 1));
    stack_ = std::make_unique<Stack>(input_, *grammar_,
                                     static_cast<LookAheadHolder*>(nullptr),
                                     static_cast<LookAheadHolder*>(nullptr));
  }

  static FS State(int seq, float pushed, int pending) {
    return FS(
        PairFilterState<CharFilterState, WeightFilterState<TropicalWeight>>(
            CharFilterState(seq), WeightFilterState<TropicalWeight>(pushed)),
        IntegerFilterState<int>(pending));
  }
  // Operand 1's implicit loop at s.
  static StdArc Loop(int s) { return StdArc(0, kNoLabel, 0.0F, s); }

  std::unique_ptr<Fst<StdArc>> grammar_;
  VectorFst<StdArc> input_;
  std::unique_ptr<Stack> stack_;
  int a_ = 0;
  int b_ = 0;
};

TEST_F(LookAheadStackTest, PendingLabels) {
  Build(0.0F);
  ASSERT_EQ(stack_->LookAheadType(), kMatchInput);
  ASSERT_EQ(stack_->LookAheadFlags() & 0xFF0U, 0xED0U & 0xFF0U);
  const FS pending = State(0, 0.0F, a_);
  // Met by its own label: the label becomes epsilon, the state the start.
  stack_->SetState(0, 1, pending);
  StdArc arc1 = Loop(0);
  StdArc arc2(a_, 1, 0.0F, 2);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2), State(0, 0.0F, kNoLabel));
  EXPECT_EQ(arc2.ilabel, 0);
  // By another label, or with operand 1 not on its loop: blocked.
  arc1 = Loop(0);
  arc2 = StdArc(b_, 2, 0.0F, 3);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2), FS::NoState());
  arc1 = StdArc(1, a_, 0.0F, 1);
  arc2 = StdArc(a_, 1, 0.0F, 2);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2), FS::NoState());
  // An epsilon at a one-arc state keeps the label without a look-ahead
  // (state 99 does not exist: asking the matcher there would fail).
  stack_->SetState(0, 0, pending);
  arc1 = Loop(0);
  arc2 = StdArc(0, 0, 0.25F, 99);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2), pending);
  // A state with a pending label is never final.
  TropicalWeight w1 = 1.0F;
  TropicalWeight w2 = 0.0F;
  stack_->FilterFinal(&w1, &w2);
  EXPECT_EQ(w1, TropicalWeight::Zero());
}

TEST_F(LookAheadStackTest, PushedWeightIsDividedOut) {
  Build(0.0F);
  stack_->SetState(0, 1, State(0, 0.5F, kNoLabel));
  // A labelled grammar arc is not looked ahead (0xED0 lacks 0x100).
  StdArc arc1(1, a_, 0.0F, 1);
  StdArc arc2(a_, 1, 1.0F, 2);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2), State(0, 0.0F, kNoLabel));
  EXPECT_FLOAT_EQ(arc2.weight.Value(), 0.5F);
  TropicalWeight w1 = 2.0F;
  TropicalWeight w2 = 0.0F;
  stack_->FilterFinal(&w1, &w2);
  EXPECT_FLOAT_EQ(w1.Value(), 1.5F);
}

TEST_F(LookAheadStackTest, EpsilonLookAheadPushesPrefixAndWeight) {
  Build(0.30004F);
  // Operand 1 has one arc that can go on: it is taken at once, its label
  // pending; the look-ahead weight moves onto the arc, quantised to 1/1024
  // in the state, exact on the arc.
  stack_->SetState(0, 0, stack_->Start());
  StdArc arc1 = Loop(0);
  StdArc arc2(0, 0, 0.25F, 1);
  const FS pushed = stack_->FilterArc(&arc1, &arc2);
  EXPECT_EQ(pushed.GetState2().GetState(), a_);
  const float stored = pushed.GetState1().GetState2().GetWeight().Value();
  EXPECT_EQ(stored * 1024, std::floor(stored * 1024));
  EXPECT_EQ(arc1.ilabel, 1);
  EXPECT_EQ(arc1.olabel, a_);
  EXPECT_EQ(arc1.nextstate, 1);
  EXPECT_EQ(arc2.ilabel, a_);
  // Composed, the two arcs weigh the whole path; the pushed weight comes
  // off again further on.
  EXPECT_FLOAT_EQ(arc1.weight.Value() + arc2.weight.Value() - stored,
                  0.30004F + 0.25F);
  // Arc b with a label of its own: no prefix.
  arc1 = StdArc(3, kNoLabel, 0.0F, 0);
  arc2 = StdArc(0, 0, 0.25F, 1);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2).GetState2().GetState(), kNoLabel);
  EXPECT_EQ(arc1.ilabel, 3);
  EXPECT_EQ(arc1.nextstate, 0);
  // From the end of the string the grammar's state 1 cannot finish.
  stack_->SetState(1, 0, stack_->Start());
  arc1 = Loop(1);
  arc2 = StdArc(0, 0, 0.25F, 1);
  EXPECT_EQ(stack_->FilterArc(&arc1, &arc2), FS::NoState());
}

TEST(LookAheadComposeTest, NoMatcherAndCopiesAgree) {
  VectorFst<StdArc> grammar = Grammars()[0];
  std::unique_ptr<Fst<StdArc>> la = Convert(kILabelType, grammar);
  VectorFst<StdArc> input = StringFst({1, 3});
  LabelReachable(DataOf(*la, true)).Relabel(&input, false);
  const ComposeFstOptions<StdArc, LookAheadHolder, LookAheadSequenceStack,
                          LookAheadComposeStateTable>
      opts;
  const ComposeFst<StdArc> composed(input, *la, opts);
  for (const MatchType type : {kMatchInput, kMatchOutput}) {
    EXPECT_EQ(std::unique_ptr<MatcherBase<StdArc>>(composed.InitMatcher(type)),
              nullptr);
  }
  std::unique_ptr<ComposeFst<StdArc>> copy(composed.Copy(true));
  const VectorFst<StdArc> expanded(*copy);
  const VectorFst<StdArc> original(composed);
  EXPECT_GT(original.NumStates(), 0);
  EXPECT_EQ(expanded.NumStates(), original.NumStates());
  EXPECT_TRUE(SamePaths(Paths(original), Paths(expanded), 0.0F));
}

TEST(LookAheadComposeDeathTest, ForcedStackEndsTheProcessByDefault) {
  const VectorFst<StdArc> grammar = Grammars()[0];
  const ComposeFstOptions<StdArc, LookAheadHolder, LookAheadSequenceStack,
                          LookAheadComposeStateTable>
      opts;
  EXPECT_DEATH(ComposeFst<StdArc>(grammar, grammar, opts),
               "FATAL: LookAheadComposeFilter: 1st argument cannot");
}

}  // namespace
}  // namespace nlp_fst
