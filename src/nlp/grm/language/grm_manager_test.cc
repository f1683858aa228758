/*
 * Tests the grammar manager through a small subclass that loads a fixed map of rules. Manager()
 * builds one shared instance holding tiny hand-made rules, including a parenthesized rule and its
 * parentheses and assignments rules. The cases check successful rewrites, rewrites with no result,
 * failed compositions, missing rules and malformed parentheses. Each case checks that *out keeps
 * its old value on failure, and that the exact stderr lines match.
 */
#include "nlp/grm/language/grm_manager.h"

#include <memory>
#include <string>
#include <utility>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/fst_test_util.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/string.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_grm_language {
namespace {

using nlp_fst::StdArc;
using nlp_fst::testing::MakeFst;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using VectorFst = nlp_fst::VectorFst<StdArc>;

class TestGrmManager : public AbstractGrmManager {
 public:
  // Moves each FST into the rule table, then installs the whole table at once through SetRules.
  explicit TestGrmManager(std::map<std::string, VectorFst> rules) {
    RuleTable table;
    for (auto& rule : rules) {
      table[rule.first] = std::make_unique<VectorFst>(std::move(rule.second));
    }
    SetRules(std::move(table));
  }
  // Exporting is not exercised, so this does nothing.
  void ExportFar(const std::string& /*name*/) const override {}
};

// Lower-case letters to upper case, any number of them.
VectorFst UpperCase() {
  VectorFst fst;
  fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(0, 0);
  // Subtracting 32 maps 'a' (97) to 'A' (65), and likewise through 'z'.
  for (int c = 'a'; c <= 'z'; ++c) fst.AddArc(0, StdArc(c, c - 32, 0, 0));
  return fst;
}

// The rules of these tests. "paren": "a" becomes "A" between the parentheses
// 1 and 2, or "B" after an unclosed 1 (which no balanced path allows).
TestGrmManager* Manager() {
  // Built once on the first call and never deleted, so every test shares the same rules. The
  // "choice" rule's weights of 1 and 0.5 make y the cheaper rewrite.
  static TestGrmManager* const manager = new TestGrmManager({
      {"up", UpperCase()},
      // "ab" to "x": b's output is epsilon.
      {"eps",
       MakeFst(3, 0, {{0, 'a', 'x', 0, 1}, {1, 'b', 0, 0, 2}}, {{2, 0}})},
      // The empty string to "hi".
      {"hello",
       MakeFst(3, 0, {{0, 0, 'h', 0, 1}, {1, 0, 'i', 0, 2}}, {{2, 0}})},
      // The lighter of two rewrites.
      {"choice",
       MakeFst(2, 0, {{0, 'a', 'x', 1, 1}, {0, 'a', 'y', 0.5, 1}}, {{1, 0}})},
      {"paren", MakeFst(6, 0,
                        {{0, 1, 1, 0, 1},
                         {0, 1, 1, 0, 4},
                         {1, 'a', 'A', 0, 2},
                         {2, 2, 2, 0, 3},
                         {4, 'a', 'B', 0, 5}},
                        {{3, 0}, {5, 0}})},
      {"parens", MakeFst(1, 0, {{0, 1, 2, 0, 0}, {0, 0, 5, 0, 0}})},
      {"same_parens", MakeFst(1, 0, {{0, 3, 3, 0, 0}})},
      {"assign", MakeFst(1, 0, {{0, 1, 1, 0, 0}, {0, 0, 2, 0, 0}})},
      {"assign_other", MakeFst(1, 0, {{0, 7, 1, 0, 0}, {0, 4, 0, 0, 0}})},
  });
  return manager;
}

TEST(GrmManagerTest, RewriteBytes) {
  struct Case {
    const char* rule;
    std::string input;
    std::string output;
  };
  // Each output starts as "old", so a match proves the value was overwritten. The empty input
  // shows that "up" accepts the empty string.
  const Case cases[] = {
      {"up", "abc", "ABC"}, {"up", "", ""},       {"eps", "ab", "x"},
      {"hello", "", "hi"},  {"choice", "a", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule + (" " + c.input));
    std::string out = "old";
    EXPECT_TRUE(Manager()->RewriteBytes(c.rule, c.input, &out));
    EXPECT_EQ(c.output, out);
  }
}

TEST(GrmManagerTest, NoRewrite) {
  VectorFst input;
  nlp_fst::StringCompiler compiler(nlp_fst::kByte);
  compiler.Compile({'A'}, &input, nlp_fst::TropicalWeight::One());
  // The lattice starts with a state, so the check below proves Rewrite replaces it rather than
  // appending.
  VectorFst lattice = MakeFst(1, 0, {}, {{0, 0}});
  EXPECT_TRUE(Manager()->Rewrite("up", input, &lattice));
  // "up" has no arc for 'A', so the composition is empty, yet Rewrite still succeeds.
  EXPECT_EQ(0, lattice.NumStates());
  std::string out = "old";
  EXPECT_FALSE(Manager()->RewriteBytes("up", input, &out));
  EXPECT_FALSE(Manager()->RewriteBytes("up", "A", &out));
  EXPECT_EQ("old", out);
}

TEST(GrmManagerTest, FailedCompositionIsNoRewrite) {
  VectorFst input;
  nlp_fst::StringCompiler(nlp_fst::kByte)
      .Compile({'a'}, &input, nlp_fst::TropicalWeight::One());
  // The error property on the input carries into the composition, which Rewrite then reports as
  // failed.
  input.SetProperties(nlp_fst::kError, nlp_fst::kError);
  VectorFst lattice;
  std::string out = "old";
  EXPECT_FALSE(Manager()->Rewrite("up", input, &lattice));
  EXPECT_FALSE(Manager()->RewriteBytes("up", input, &out, "parens"));
  EXPECT_EQ("old", out);
}

TEST(GrmManagerTest, MissingRulesFail) {
  struct Case {
    const char* rule;
    const char* pdt;
    const char* mpdt;
    const char* message;
  };
  const Case cases[] = {
      {"x", "", "", "ERROR: Rule x not found.\n"},
      {"up", "x", "", "ERROR: PDT parentheses rule x not found.\n"},
      {"up", "", "x", "ERROR: MPDT assignments rule x not found.\n"},
      {"paren", "parens", "x", "ERROR: MPDT assignments rule x not found.\n"},
  };
  VectorFst input;
  nlp_fst::StringCompiler(nlp_fst::kByte)
      .Compile({'a'}, &input, nlp_fst::TropicalWeight::One());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string out = "old";
    VectorFst lattice;
    CaptureStderr();
    EXPECT_FALSE(Manager()->Rewrite(c.rule, input, &lattice, c.pdt, c.mpdt));
    EXPECT_FALSE(Manager()->RewriteBytes(c.rule, input, &out, c.pdt, c.mpdt));
    EXPECT_FALSE(Manager()->RewriteBytes(c.rule, "a", &out, c.pdt, c.mpdt));
    // Every one of the three calls logs the same line. In the last case the missing assignments
    // rule is found before the parentheses are read, so no PdtCompose warning appears.
    EXPECT_EQ(std::string(c.message) + c.message + c.message,
              GetCapturedStderr());
    EXPECT_EQ("old", out);
  }
}

TEST(GrmManagerTest, Parentheses) {
  std::string out;
  // Without the parentheses rule the rule's parenthesis labels match
  // nothing in the input.
  EXPECT_FALSE(Manager()->RewriteBytes("paren", "a", &out));
  CaptureStderr();
  // The warning comes from the 0:5 arc of "parens". Only the pair (1, 2) is used, so the unclosed
  // path to "B" is dropped.
  ASSERT_TRUE(Manager()->RewriteBytes("paren", "a", &out, "parens"));
  EXPECT_EQ("A", out);  // Balanced only, parentheses dropped.
  EXPECT_EQ(
      "WARNING: PdtCompose: left parenthesis corresponding to 5 is null\n",
      GetCapturedStderr());

  CaptureStderr();
  out = "old";
  // "assign" puts open label 1 on stack 1. Its 0:2 arc adds the second warning.
  ASSERT_TRUE(Manager()->RewriteBytes("paren", "a", &out, "parens", "assign"));
  EXPECT_EQ("A", out);
  EXPECT_EQ(
      "WARNING: PdtCompose: left parenthesis corresponding to 5 is null\n"
      "WARNING: MPdtCompose: left parenthesiscorresponding to assignment 2 "
      "is null\n",
      GetCapturedStderr());

  // Assignments named without parentheses: looked up, not used.
  ASSERT_TRUE(Manager()->RewriteBytes("up", "ab", &out, "", "assign"));
  // The assignments rule was looked up but not used, so the plain composition applies.
  EXPECT_EQ("AB", out);
}

TEST(GrmManagerTest, BadParenthesesFailWithoutExit) {
  struct Case {
    const char* pdt;
    const char* mpdt;
    const char* message;
  };
  // In the second case, assign_other maps label 7, which no pair uses, and warns on its 4:0 arc.
  // Pair (1, 2) then has no stack.
  const Case cases[] = {
      {"same_parens", "",
       "ERROR: PdtCompose: left parenthesis 3 is identical to right "
       "parenthesis 3\n"},
      {"parens", "assign_other",
       "WARNING: PdtCompose: left parenthesis corresponding to 5 is null\n"
       "WARNING: MPdtCompose: assignment corresponding to left parenthesis 4 "
       "is null\n"
       "ERROR: MPdtCompose: left parenthesis 1 has no stack assignment.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string out = "old";
    CaptureStderr();
    // The call returns false rather than ending the process.
    EXPECT_FALSE(Manager()->RewriteBytes("paren", "a", &out, c.pdt, c.mpdt));
    EXPECT_EQ(c.message, GetCapturedStderr());
    EXPECT_EQ("old", out);
  }
}

}  // namespace
}  // namespace nlp_grm_language
