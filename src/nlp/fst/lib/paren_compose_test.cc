/*
 * Tests the parenthesis composition and its parts on small chain FSTs over tropical arcs.
 * ParenCompose builds each composition with two matchers. The input's matcher answers a
 * parenthesis label with a self-loop, and the rule's matcher lists its parenthesis arcs under
 * kNoLabel. The result is connected, so an empty FST means no path was accepted. Further tests
 * check the one- and two-stack ids directly, the error lines for bad assignments and zero labels,
 * the range bookkeeping of the close set, the order in which the matcher lists arcs, and that a
 * copy of a partly expanded composition keeps its stack.
 */
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/compose_fst.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/mpdt_stack.h"
#include "nlp/fst/lib/paren_filter.h"
#include "nlp/fst/lib/paren_matcher.h"
#include "nlp/fst/lib/pdt_stack.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using ::testing::HasSubstr;
using testing::MakeFst;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Pairs = std::vector<std::pair<int, int>>;

// Saves fst_error_fatal, sets it to the given value and restores it on destruction, so each test
// chooses whether library errors end the process.
class ErrorFlagScope {
 public:
  explicit ErrorFlagScope(bool fatal) : saved_(FLAGS_fst_error_fatal) {
    FLAGS_fst_error_fatal = fatal;
  }
  ~ErrorFlagScope() { FLAGS_fst_error_fatal = saved_; }

 private:
  bool saved_;
};

// A chain acceptor over labels, final at its end.
VectorFst<StdArc> Chain(const std::vector<int>& labels) {
  // State 0 is the start, and arc i goes from state i to i+1 with labels[i] on both sides and
  // weight 0. An empty vector gives one state that is both start and final.
  VectorFst<StdArc> fst;
  fst.AddState();
  fst.SetStart(0);
  for (size_t i = 0; i < labels.size(); ++i) {
    fst.AddState();
    fst.AddArc(static_cast<int>(i),
               StdArc(labels[i], labels[i], 0, static_cast<int>(i) + 1));
  }
  fst.SetFinal(static_cast<int>(labels.size()), 0);
  return fst;
}

// The grammar manager's parenthesis rewrite: input composed with rule,
// matchers as it makes them, connected. With assignments, the two-stack
// composition.
VectorFst<StdArc> ParenCompose(const Fst<StdArc>& input,
                               const Fst<StdArc>& rule, const Pairs& pairs,
                               bool track_stack, bool keep_paren_labels = false,
                               const std::vector<int>* assignments = nullptr) {
  // matcher1 has only kParenLoop, so the input stays on a loop while the rule moves on a
  // parenthesis. matcher2 has only kParenList, so its kNoLabel search hands out the rule's
  // parenthesis arcs.
  auto* matcher1 = new StdParenMatcher(input, kMatchOutput, kParenLoop);
  auto* matcher2 = new StdParenMatcher(rule, kMatchInput, kParenList);
  VectorFst<StdArc> out;
  if (assignments == nullptr) {
    StdParenComposeOptions opts;
    opts.filter = new StdParenFilter(input, rule, matcher1, matcher2, &pairs,
                                     track_stack, keep_paren_labels);
    out = ComposeFst<StdArc>(input, rule, opts);
  } else {
    StdMPdtParenComposeOptions opts;
    opts.filter =
        new StdMPdtParenFilter(input, rule, matcher1, matcher2, &pairs,
                               assignments, track_stack, keep_paren_labels);
    out = ComposeFst<StdArc>(input, rule, opts);
  }
  // Connect drops every state that is not on a complete path, so a rejected rule leaves no states
  // and PathStrings returns nothing.
  Connect(&out);
  return out;
}

TEST(ParenComposeTest, BalancedRuleRewritesWithEpsilonParens) {
  const Pairs pairs = {{1, 2}};
  const VectorFst<StdArc> input = Chain({5});
  // With keep_paren_labels false, the filter copies the loop's input label 0 onto the rule arc's
  // output, so both parenthesis moves show as 0:0.
  EXPECT_EQ(
      std::vector<std::string>({"0:0 5:5 0:0"}),
      testing::PathStrings(ParenCompose(input, Chain({1, 5, 2}), pairs, true)));
  // Kept labels: the parenthesis shows on the staying side, the rule's own
  // output label on the other.
  EXPECT_EQ(std::vector<std::string>({"1:1 5:5 2:2"}),
            testing::PathStrings(
                ParenCompose(input, Chain({1, 5, 2}), pairs, true, true)));
  // Without the closing arc the only complete path ends on a full stack.
  EXPECT_TRUE(
      testing::PathStrings(ParenCompose(input, Chain({1, 5}), pairs, true))
          .empty());
  // A close on the empty stack is refused.
  EXPECT_TRUE(
      testing::PathStrings(ParenCompose(input, Chain({2, 5, 1}), pairs, true))
          .empty());
  // Without stack tracking, unbalanced paths pass.
  EXPECT_EQ(
      std::vector<std::string>({"0:0 5:5"}),
      testing::PathStrings(ParenCompose(input, Chain({1, 5}), pairs, false)));
  // Without tracking, close label 2 is registered from the start and the stack id stays 0. The
  // path is therefore final although it closes before it opens.
  EXPECT_EQ(std::vector<std::string>({"0:0 5:5 0:0"}),
            testing::PathStrings(
                ParenCompose(input, Chain({2, 5, 1}), pairs, false)));
}

TEST(ParenComposeTest, SharedOpenLabelBelongsToTheLastPair) {
  const Pairs pairs = {{1, 2}, {1, 3}};
  const VectorFst<StdArc> input = Chain({5});
  // Label 1 opens pair 1, the last pair that lists it, so only close label 3 can end the path.
  EXPECT_EQ(1U, testing::PathStrings(
                    ParenCompose(input, Chain({1, 5, 3}), pairs, true))
                    .size());
  EXPECT_TRUE(
      testing::PathStrings(ParenCompose(input, Chain({1, 5, 2}), pairs, true))
          .empty());
  // Id 0 is the empty stack. Find returns the id after a move: -1 for a refused close, and the
  // unchanged id for a non-parenthesis label.
  PdtStack<int, int> stack(pairs);
  const int pushed = stack.Find(0, 1);
  EXPECT_EQ(1, pushed);
  EXPECT_EQ(pushed, stack.Find(0, 1));  // The same content, the same id.
  EXPECT_EQ(0, stack.Find(pushed, 3));
  EXPECT_EQ(-1, stack.Find(pushed, 2));
  EXPECT_EQ(-1, stack.Find(0, 3));
  EXPECT_EQ(0, stack.Find(0, 7));  // Not a parenthesis.
  // Top gives the index of the innermost open pair, here pair 1, and -1 on the empty stack.
  EXPECT_EQ(1, stack.Top(pushed));
  EXPECT_EQ(-1, stack.Top(0));
  // A pair with equal labels only ever opens.
  PdtStack<int, int> same({{6, 6}});
  // Since 6 is both labels, Find treats it as an open each time and pushes again, giving id 2.
  EXPECT_EQ(1, same.Find(0, 6));
  EXPECT_EQ(2, same.Find(1, 6));
}

TEST(ParenComposeTest, TwoStacksCloseLowerLevelsFirst) {
  const Pairs pairs = {{1, 2}, {3, 4}};
  const std::vector<int> assignments = {1, 2};
  struct Case {
    std::vector<int> labels;
    bool accepted;
  };
  // Pair 0 is on level 1 and pair 1 on level 2. The third case closes level 2 with 4 while level 1
  // still holds pair 0, which is refused. The fourth case ends with pair 1 open, so no state is
  // final.
  const Case cases[] = {
      {{3, 1, 2, 4}, true},
      {{1, 3, 2, 4}, true},
      {{1, 3, 4, 2}, false},
      {{1, 2, 3}, false},
  };
  // The input is a single final state, so every rule arc must be a parenthesis move made against
  // the input's loop.
  const VectorFst<StdArc> input = Chain({});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Describe(Chain(c.labels)));
    const VectorFst<StdArc> out =
        ParenCompose(input, Chain(c.labels), pairs, true, false, &assignments);
    // After Connect, any state left means some path was accepted.
    EXPECT_EQ(c.accepted, out.NumStates() > 0);
  }
  MPdtStack<int, int> stack(pairs, assignments);
  const int open1 = stack.Find(0, 1);
  EXPECT_EQ(1, open1);
  const int both = stack.Find(open1, 3);
  EXPECT_EQ(2, both);
  EXPECT_EQ(-1, stack.Find(both, 4));  // Level 1 is not empty.
  EXPECT_EQ(0, stack.Top(open1));      // Pair 0 closes next.
  // Closing 2 empties level 1 and leaves pair 1 on level 2, which Top reports as index 1.
  const int open3 = stack.Find(both, 2);
  EXPECT_EQ(1, stack.Top(open3));
  // Reached along another path, the same pair of stacks keeps its id.
  EXPECT_EQ(open3, stack.Find(0, 3));
  // Closing 4 empties both levels and gives back id 0.
  EXPECT_EQ(0, stack.Find(open3, 4));
}

TEST(ParenComposeTest, BadAssignmentsAreErrorsWithoutExit) {
  // fst_error_fatal is set, yet every case must get past the constructor for the checks below to
  // run.
  ErrorFlagScope fatal(true);
  const Pairs pairs = {{1, 2}, {3, 4}};
  struct Case {
    std::vector<int> assignments;
    const char* message;
  };
  const Case cases[] = {
      {{1}, "ERROR: MPdtStack: parens of different size from assignments\n"},
      {{1, 3}, "ERROR: MPdtStack: specified level 2 out of bounds\n"},
      {{0, 1}, "ERROR: MPdtStack: specified level -1 out of bounds\n"},
  };
  const VectorFst<StdArc> input = Chain({5});
  for (const Case& c : cases) {
    // The captured stderr must hold exactly the one error line of each case.
    CaptureStderr();
    MPdtStack<int, int> stack(pairs, c.assignments);
    EXPECT_EQ(c.message, GetCapturedStderr());
    EXPECT_TRUE(stack.Error());
    // With bad assignments every parenthesis move is refused, while the non-parenthesis label 5
    // keeps the empty stack.
    EXPECT_EQ(-1, stack.Find(0, 1));
    EXPECT_EQ(-1, stack.Find(0, 4));
    EXPECT_EQ(0, stack.Find(0, 5));
    EXPECT_EQ(-1, stack.Top(0));
    // The composition carries the error and is empty.
    auto* matcher1 = new StdParenMatcher(input, kMatchOutput, kParenLoop);
    auto* matcher2 = new StdParenMatcher(input, kMatchInput, kParenList);
    StdMPdtParenComposeOptions opts;
    // The composition's error output is captured and thrown away; only its properties are checked.
    CaptureStderr();
    opts.filter =
        new StdMPdtParenFilter(input, Chain({1, 5, 2}), matcher1, matcher2,
                               &pairs, &c.assignments, true, false);
    const ComposeFst<StdArc> composed(input, Chain({1, 5, 2}), opts);
    GetCapturedStderr();
    // The filter's Properties adds kError whenever its stack reports an error.
    EXPECT_TRUE(composed.Properties(kError, false));
    EXPECT_EQ(kNoStateId, composed.Start());
    // Copying into a VectorFst keeps the error property.
    VectorFst<StdArc> out(composed);
    EXPECT_TRUE(out.Properties(kError, false));
  }
}

TEST(ParenMatcherTest, CloseParenBounds) {
  const VectorFst<StdArc> fst = Chain({1});
  // Only the matcher's label sets are used here; the FST is never searched.
  StdParenMatcher matcher(fst, kMatchInput);
  for (const int label : {5, 3, 9}) matcher.AddCloseParen(label);
  EXPECT_EQ(3, matcher.CloseParens().low());
  EXPECT_EQ(9, matcher.CloseParens().high());
  // A duplicate label leaves three members.
  matcher.AddCloseParen(5);
  EXPECT_EQ(3U, matcher.CloseParens().size());
  struct Step {
    int removed;
    int low;
    int high;
  };
  // Removing 3 sets low to 4 rather than to the next member 5. Removing 9 sets high to 8, and
  // removing the last member 5 resets both bounds to -1.
  for (const Step& step : {Step{3, 4, 9}, Step{9, 4, 8}, Step{5, -1, -1}}) {
    matcher.RemoveCloseParen(step.removed);
    EXPECT_EQ(step.low, matcher.CloseParens().low());
    EXPECT_EQ(step.high, matcher.CloseParens().high());
  }
  // Removing a non-member at the lower bound still moves the bound.
  matcher.AddCloseParen(6);
  matcher.AddCloseParen(8);
  // With {6,8} and low 6, label 7 is neither a bound nor a member, so nothing changes.
  matcher.RemoveCloseParen(7);
  EXPECT_EQ(6, matcher.CloseParens().low());
  // Removing 6 sets low to 7; removing 7 then sets it to 8, the one member left.
  matcher.RemoveCloseParen(6);
  matcher.RemoveCloseParen(7);
  EXPECT_EQ(8, matcher.CloseParens().low());
  // The range 8 to 8 now equals the set size 1, so Contains answers without looking up the set.
  EXPECT_TRUE(matcher.CloseParens().Contains(8));
}

TEST(ParenMatcherTest, LabelZeroIsRefused) {
  // The flag is cleared so that each refused call logs its line and returns.
  ErrorFlagScope fatal(false);
  const VectorFst<StdArc> fst = Chain({1});
  StdParenMatcher matcher(fst, kMatchInput);
  matcher.AddOpenParen(4);
  CaptureStderr();
  // Each refused call leaves the sets as they are, and RemoveCloseParen(0) logs even on an empty
  // close set.
  matcher.AddOpenParen(0);
  matcher.AddCloseParen(0);
  matcher.RemoveCloseParen(0);
  EXPECT_EQ(
      "ERROR: ParenMatcher: Bad open paren label: 0\n"
      "ERROR: ParenMatcher: Bad close paren label: 0\n"
      "ERROR: ParenMatcher: Bad close paren label: 0\n",
      GetCapturedStderr());
  EXPECT_EQ(1U, matcher.OpenParens().size());
  EXPECT_EQ(4, matcher.OpenParens().low());
  EXPECT_EQ(0U, matcher.CloseParens().size());
}

TEST(ParenMatcherTest, NoLabelListsOpenThenCloseThenEpsilons) {
  // The output labels 10 to 13 show which arc came out. The arc with output 11 has input 3, the
  // arc with 12 has input 4, and the arc with 13 has input 5.
  const VectorFst<StdArc> fst = MakeFst(
      2, 0,
      {{0, 0, 10, 0, 1}, {0, 3, 11, 0, 1}, {0, 4, 12, 0, 1}, {0, 5, 13, 0, 1}});
  StdParenMatcher matcher(fst, kMatchInput, kParenList | kParenLoop);
  matcher.AddOpenParen(3);
  matcher.SetState(0);
  // Runs Find, then Next through every match, collecting output labels; a failed Find gives an
  // empty string.
  auto found = [&matcher](int label) {
    std::string text;
    if (!matcher.Find(label)) return text;
    for (; !matcher.Done(); matcher.Next()) {
      text += std::to_string(matcher.Value().olabel) + " ";
    }
    return text;
  };
  // Only 3 is a parenthesis and no close label is registered, so the list is the open arc 11 and
  // then the epsilon arc 10.
  EXPECT_EQ("11 10 ", found(kNoLabel));
  matcher.AddCloseParen(4);
  // Registering 4 puts its arc between the open arcs and the epsilons.
  EXPECT_EQ("11 12 10 ", found(kNoLabel));
  // A parenthesis label finds the loop alone; others the sorted matcher's.
  EXPECT_EQ("0 ", found(3));
  EXPECT_EQ("13 ", found(5));
  // Label 6 is no parenthesis, and no arc carries it.
  EXPECT_EQ("", found(6));
}

TEST(ParenComposeTest, CopyKeepsTheStack) {
  const Pairs pairs = {{1, 2}};
  const VectorFst<StdArc> input = Chain({5});
  const VectorFst<StdArc> rule = Chain({1, 5, 2});
  StdParenComposeOptions opts;
  opts.filter = new StdParenFilter(
      input, rule, new StdParenMatcher(input, kMatchOutput, kParenLoop),
      new StdParenMatcher(rule, kMatchInput, kParenList), &pairs, true, false);
  const ComposeFst<StdArc> composed(input, rule, opts);
  // Expand the start and one more state, then copy and finish both.
  const int start = composed.Start();
  ArcIterator<Fst<StdArc>> aiter(composed, start);
  ASSERT_FALSE(aiter.Done());
  // The start's only successor is reached on the open parenthesis, so its cached tuple holds stack
  // id 1.
  composed.NumArcs(aiter.Value().nextstate);
  // Finishing the copy below starts from those cached states and must still reach the final state
  // with stack id 0.
  ComposeFst<StdArc>* copy = composed.Copy(true);
  const std::string expected = testing::Describe(composed);
  EXPECT_EQ(expected, testing::Describe(*copy));
  VectorFst<StdArc> out(*copy);
  Connect(&out);
  EXPECT_EQ(std::vector<std::string>({"0:0 5:5 0:0"}),
            testing::PathStrings(out));
  // Copy returns a new object that the caller deletes.
  delete copy;
}

}  // namespace
}  // namespace nlp_fst
