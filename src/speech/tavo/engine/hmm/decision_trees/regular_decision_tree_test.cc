/*
 * Exercises the text tree reader and writer and the section registry. Bodies are loaded through
 * LoadHts, walked with FindPdfId and FindPdfIdAndTrace, written with SaveHts and read back.
 * Broken, mutated and very deep inputs are checked for the error lines they log. The registry test
 * wraps bodies in "<TREES>" and per-stream tags, read in stream-list order.
 */
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "strings/stringprintf.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;

// Node lines read "id question no yes", so node 0 sends C-Vowel labels to "mcp_s3_2" (PDF 2) and
// the rest to node -1. The quoted name 'C-Nasal' and the ", " pattern separator come back in plain
// form when written.
const char kBody[] =
    "QS C-Vowel { \"*-a+*\",\"*-e+*\" }\n"
    "QS 'C-Nasal' { \"*-m+*\", \"*-n+*\" }\n"
    "QS R-Sil { \"*+sil=*\" }\n"
    "{*}[2].stream[1,2,3]\n \"mcp_s2_7\"\n"
    "{*}[3]\n{\n"
    "  0 C-Vowel  -1  \"mcp_s3_2\"\n"
    " -1 C-Nasal  -2  \"mcp_s3_4\"\n"
    " -2 R-Sil  \"mcp_s3_5\"  \"mcp_s3_3\"\n"
    "}\n";

// An empty end tag makes LoadHts read to the end of the input; the set is returned even when `ok`
// is false.
std::unique_ptr<RegularDecisionTreeSet> LoadBody(const std::string& text,
                                                 ResourceKind kind, bool* ok) {
  TestResource resource(text, kind);
  auto set = std::make_unique<RegularDecisionTreeSet>();
  *ok = LoadHts(resource.get(), "", set.get());
  return set;
}

// Fails the calling test when SaveHts reports false, but still returns whatever text was captured.
std::string SaveBody(const RegularDecisionTreeSet& set, bool write_streams) {
  bool ok = false;
  std::string text = WriteToBytes(
      [&](FileResource* file) { return SaveHts(file, &set, write_streams); },
      &ok);
  EXPECT_TRUE(ok);
  return text;
}

TEST(RegularDecisionTreeTest, ReadsHeadsLeavesAndQuestions) {
  bool ok = false;
  auto set = LoadBody(kBody, ResourceKind::kStdio, &ok);
  ASSERT_TRUE(ok);
  // Trees keep file order, so position 0 is the leaf-only head whose "mcp_s2_7" gives PDF 7. A
  // head without ".stream[...]" leaves streams_ empty.
  ASSERT_EQ(set->trees_.size(), 2u);
  const RegularDecisionTree* leaf_tree = set->trees_[0];
  EXPECT_EQ(leaf_tree->state_, 2);
  EXPECT_EQ(leaf_tree->streams_, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(leaf_tree->root()->pdf_id_, 7);
  EXPECT_EQ(set->trees_[1]->state_, 3);
  EXPECT_TRUE(set->trees_[1]->streams_.empty());
  EXPECT_EQ(set->trees_[1]->leaf_prefix_, "mcp");
  ASSERT_EQ(set->questions_.size(), 3u);
  EXPECT_EQ(set->questions_.Find("C-Vowel")->patterns(),
            (std::vector<std::string>{"*-a+*", "*-e+*"}));
  EXPECT_EQ(set->questions_.Find("C-Nasal")->patterns(),
            (std::vector<std::string>{"*-m+*", "*-n+*"}));
}

TEST(RegularDecisionTreeTest, FindsPdfsByPositionAndTraces) {
  bool ok = false;
  auto set = LoadBody(kBody, ResourceKind::kMapped, &ok);
  ASSERT_TRUE(ok);
  const RegularDecisionTreeRegistry registry;
  struct Case {
    const char* label;
    unsigned int state0;
    unsigned int state1;
    std::vector<std::string> questions;
    std::vector<bool> answers;
  };
  // The third argument picks a tree by position: 0 is the state-2 leaf tree (always 7) and 1 the
  // state-3 tree. Example "^a-m+o=": "-m+" fails both C-Vowel patterns, node -1 asks C-Nasal,
  // "*-m+*" matches, and the yes leaf "mcp_s3_4" gives 4.
  const Case cases[] = {
      {"^sil-a+m=", 7, 2, {"C-Vowel"}, {true}},
      {"^a-m+o=", 7, 4, {"C-Vowel", "C-Nasal"}, {false, true}},
      {"^a-s+sil=",
       7,
       3,
       {"C-Vowel", "C-Nasal", "R-Sil"},
       {false, false, true}},
      {"^a-s+o=", 7, 5, {"C-Vowel", "C-Nasal", "R-Sil"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    unsigned int pdf = 0;
    ASSERT_TRUE(set->FindPdfId(registry, c.label, 0, pdf));
    EXPECT_EQ(pdf, c.state0) << c.label;
    ASSERT_TRUE(set->FindPdfId(registry, c.label, 1, pdf));
    EXPECT_EQ(pdf, c.state1) << c.label;
    // The pre-filled values check that the trace replaces old contents; a leaf root asks nothing,
    // so both come back empty.
    std::vector<std::string> questions = {"stale"};
    std::vector<bool> answers = {true};
    ASSERT_TRUE(set->FindPdfIdAndTrace(registry, c.label, 0, &pdf, &questions,
                                       &answers));
    EXPECT_EQ(pdf, c.state0);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(set->FindPdfIdAndTrace(registry, c.label, 1, &pdf, &questions,
                                       &answers));
    EXPECT_EQ(pdf, c.state1);
    EXPECT_EQ(questions, c.questions) << c.label;
    EXPECT_EQ(answers, c.answers) << c.label;
  }
  unsigned int pdf = 0;
  // Only two trees are loaded, so position 2 fails even though a tree for state 2 exists.
  EXPECT_FALSE(set->FindPdfId(registry, "^a-a+a=", 2, pdf));
}

TEST(RegularDecisionTreeTest,
     NodeWithoutQuestionGoesToItsNoSideAsQuestionMark) {
  RegularDecisionTreeSet set;
  auto* tree = new RegularDecisionTree;
  auto* root = new RegularTreeNode;
  auto* yes = new RegularTreeNode;
  yes->pdf_id_ = 1;
  auto* no = new RegularTreeNode;
  no->pdf_id_ = 2;
  // A node with no question takes its right_ child, traced as question "?" with answer false;
  // right_ holds PDF 2 here.
  root->left_ = yes;
  root->right_ = no;
  tree->root_ = root;
  set.trees_.push_back(tree);
  unsigned int pdf = 0;
  std::vector<std::string> questions;
  std::vector<bool> answers;
  ASSERT_TRUE(set.FindPdfIdAndTrace(RegularDecisionTreeRegistry(), "^a-b+c=", 0,
                                    &pdf, &questions, &answers));
  EXPECT_EQ(pdf, 2u);
  EXPECT_THAT(questions, ElementsAre("?"));
  EXPECT_THAT(answers, ElementsAre(false));
}

TEST(RegularDecisionTreeTest, WritesBothWaysAndReadsBackAlike) {
  bool ok = false;
  auto set = LoadBody(kBody, ResourceKind::kStdio, &ok);
  ASSERT_TRUE(ok);
  const std::string with_streams = SaveBody(*set, true);
  // The writer lists questions from last defined to first, drops the quotes around 'C-Nasal' and
  // joins patterns with "," alone. It pads node lines to fixed columns and adds a blank line after
  // the questions and after the braced tree.
  EXPECT_EQ(with_streams,
            "QS R-Sil { \"*+sil=*\" }\n"
            "QS C-Nasal { \"*-m+*\",\"*-n+*\" }\n"
            "QS C-Vowel { \"*-a+*\",\"*-e+*\" }\n"
            "\n"
            "{*}[2].stream[1,2,3]\n \"mcp_s2_7\"\n"
            "{*}[3]\n{\n"
            "  0 C-Vowel                                            "
            "-1     \"mcp_s3_2\"\n"
            " -1 C-Nasal                                            -2     "
            "\"mcp_s3_4\"\n"
            " -2 R-Sil                                          \"mcp_s3_5\"  "
            "\"mcp_s3_3\"\n"
            "}\n\n");
  EXPECT_NE(SaveBody(*set, false).find("{*}[2]\n"), std::string::npos);

  // Saved and read back: same answers, QS order reversed again.
  auto again = LoadBody(with_streams, ResourceKind::kMappedMisaligned, &ok);
  ASSERT_TRUE(ok);
  // Loading keeps file order, so the reversed text puts R-Sil first in the reloaded list.
  EXPECT_EQ(again->questions_.list()[0]->name(), "R-Sil");
  const RegularDecisionTreeRegistry registry;
  for (const char* label : {"^sil-a+m=", "^a-m+o=", "^a-s+sil=", "^a-s+o="}) {
    unsigned int first = 0;
    unsigned int second = 0;
    ASSERT_TRUE(set->FindPdfId(registry, label, 1, first));
    ASSERT_TRUE(again->FindPdfId(registry, label, 1, second));
    EXPECT_EQ(first, second) << label;
  }
  // Each save writes the question list in reverse, so a load-save pass reverses the QS lines.
  // `again` is one pass from `with_streams`, and one more pass restores the text byte for byte.
  EXPECT_EQ(
      SaveBody(*LoadBody(SaveBody(*again, true), ResourceKind::kStdio, &ok),
               true),
      with_streams);
}

TEST(RegularDecisionTreeTest, SetWithoutQuestionsWritesNoBlankLine) {
  bool ok = false;
  // Head and leaf may share a line on input; with no questions the output starts at the head with
  // no blank line.
  auto set = LoadBody("{*}[2] \"dur_s2_1\"", ResourceKind::kStdio, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(SaveBody(*set, true), "{*}[2]\n \"dur_s2_1\"\n");
}

TEST(RegularDecisionTreeTest, BadBodiesFailWithALogLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const std::string long_token(1024, 'x');
  // Each case must fail with exactly one error line under every resource kind. Node lines must
  // start at root 0, name a question of this body and expand each node once. In "node never
  // expanded", -1 is referenced but has no line. The head message drops the trailing comma, and
  // the long token is one past the 1023 limit.
  const Case cases[] = {
      {"first line not the root",
       "QS Q { \"*\" }\n{*}[2] {\n -1 Q \"a_1\" \"a_2\"\n}",
       "Failed to load tree!"},
      {"unknown question", "QS Q { \"*\" }\n{*}[2] {\n 0 P \"a_1\" \"a_2\"\n}",
       "Failed to load tree!"},
      {"no questions at all", "{*}[2] {\n 0 P \"a_1\" \"a_2\"\n}",
       "Failed to load tree!"},
      {"node never expanded", "QS Q { \"*\" }\n{*}[2] {\n 0 Q -1 \"a_2\"\n}",
       "Tree of state 2 has 1 internal node(s) without a line"},
      {"node expanded twice",
       "QS Q { \"*\" }\n{*}[2] {\n 0 Q \"a_1\" \"a_2\"\n 0 Q \"a_1\" "
       "\"a_2\"\n}",
       "Failed to load tree!"},
      {"leaf without number", "{*}[2] \"leaf\"",
       "Leaf \"leaf\" has no PDF id (\"_<number>\" from 1)"},
      {"leaf with id 0", "{*}[2] \"a_0\"",
       "Leaf \"a_0\" has no PDF id (\"_<number>\" from 1)"},
      {"no trees", "QS Q { \"*\" }", "No trees loaded!"},
      {"ends inside a question", "QS Q { \"*\" ",
       "Tree text ends inside question \"Q\""},
      {"ends inside a head", "{*}[2].stream[1,",
       "Tree text ends inside the head \"{*}[2].stream[1\""},
      {"ends inside a tree", "QS Q { \"*\" }\n{*}[2] {\n 0 Q \"a_1\"",
       "Tree text ends inside a tree"},
      {"token too long", "{*}[2] " + long_token,
       "Tree token longer than 1023 characters"},
  };
  for (const Case& c : cases) {
    for (ResourceKind kind : kAllResourceKinds) {
      LogCapture log;
      bool ok = true;
      LoadBody(c.text, kind, &ok);
      EXPECT_FALSE(ok) << c.name;
      EXPECT_THAT(LogTexts(log, Error), ElementsAre(c.message)) << c.name;
    }
  }
}

TEST(RegularDecisionTreeTest, MutatedAndCutTextNeverCrashes) {
  // Seeded, so every run sees the same 600 inputs. Every third trial cuts the body to a random
  // shorter length; the others overwrite 1 + trial % 3, that is two or three, characters with ones
  // from `replacements`.
  std::mt19937 random(17);
  const std::string body = kBody;
  const char replacements[] = "{}[]\"',-_0 9\n";
  for (int trial = 0; trial < 600; ++trial) {
    std::string text = body;
    if (trial % 3 == 0) {
      text.resize(random() % body.size());
    } else {
      for (int i = 0; i < 1 + trial % 3; ++i) {
        text[random() % text.size()] =
            replacements[random() % (sizeof(replacements) - 1)];
      }
    }
    LogCapture log;
    bool ok = false;
    auto set = LoadBody(text, kAllResourceKinds[trial % 3], &ok);
    // A rejected input must have logged an error; an accepted one is walked tree by tree, checking
    // only that nothing crashes.
    if (!ok) {
      EXPECT_FALSE(LogTexts(log, Error).empty()) << text;
      continue;
    }
    for (unsigned short state = 0; state < set->trees_.size(); ++state) {
      unsigned int pdf = 0;
      set->FindPdfId(RegularDecisionTreeRegistry(), "^a-m+o=", state, pdf);
    }
  }
}

TEST(RegularDecisionTreeTest, QuestionWarnings) {
  LogCapture log;
  bool ok = false;
  // The second Q is refused with a warning and the first keeps its patterns. "Bare" without braces
  // is still added with no patterns, and loading succeeds.
  auto set = LoadBody(
      "QS Q { \"*-a+*\" }\nQS Q { \"*\" }\nQS Bare \"*\"\n{*}[2] \"a_1\"",
      ResourceKind::kStdio, &ok);
  ASSERT_TRUE(ok);
  EXPECT_THAT(LogTexts(log, Warn),
              ElementsAre("Question already exists: 'Q'",
                          "Question \"Bare\" has no pattern list in braces"));
  EXPECT_EQ(set->questions_.Find("Q")->patterns(),
            (std::vector<std::string>{"*-a+*"}));
  EXPECT_TRUE(set->questions_.Find("Bare")->patterns().empty());
}

TEST(RegularDecisionTreeTest, DeepChainLoadsAndFreesWithoutRecursion) {
  // Line -i asks Q, with leaf "a_<i+1>" on its no side and node -(i+1) on its yes side. The last
  // node, -100000, ends with leaves a_1 and a_2. That gives 100001 internal nodes plus 100002
  // leaves, 2 * kDepth + 3.
  constexpr int kDepth = 100000;
  std::string text = "QS Q { \"*-a+*\" }\n{*}[2] {\n";
  for (int i = 0; i < kDepth; ++i) {
    text += StringPrintf("%d Q \"a_%d\" %d\n", -i, i + 1, -(i + 1));
  }
  text += StringPrintf("%d Q \"a_1\" \"a_2\"\n}\n", -kDepth);
  bool ok = false;
  auto set = LoadBody(text, ResourceKind::kMapped, &ok);
  ASSERT_TRUE(ok);
  unsigned int pdf = 0;
  // "-o+" fails Q's "*-a+*" at the root, so the no leaf "a_1" gives PDF 1 without descending the
  // chain.
  ASSERT_TRUE(set->FindPdfId(RegularDecisionTreeRegistry(), "^x-o+x=", 0, pdf));
  EXPECT_EQ(pdf, 1u);
  EXPECT_EQ(set->trees_[0]->num_nodes(set->trees_[0]->root_), 2 * kDepth + 3);
  // A cut chain fails without crashing.
  text.resize(text.size() / 2);
  LogCapture log;
  LoadBody(text, ResourceKind::kStdio, &ok);
  EXPECT_FALSE(ok);
}

TEST(RegularDecisionTreeRegistryTest, SectionByStreamsAndErrors) {
  const std::string section =
      "<TREES>\n<dur>\n{*}[2] \"dur_s2_1\"\n</dur>\n"
      "<mcp>\nQS Q { \"*-a+*\" }\n{*}[2] \"mcp_s2_1\"\n{*}[3] {\n"
      " 0 Q \"mcp_s3_1\" \"mcp_s3_2\"\n}\n</mcp>\n</TREES>\n";
  const std::vector<ModelType> streams = {DUR, MCP};
  RegularDecisionTreeRegistry registry;
  TestResource resource(section, ResourceKind::kStdio);
  ASSERT_TRUE(registry.Load(resource.get(), streams));
  ASSERT_EQ(registry.size(), 2u);
  unsigned int pdf = 0;
  // Position 1 of the mcp set is its state-3 tree; "-a+" answers Q yes, so "mcp_s3_2" gives 2.
  ASSERT_TRUE(registry.at(MCP)->FindPdfId(registry, "^x-a+y=", 1, pdf));
  EXPECT_EQ(pdf, 2u);
  bool ok = false;
  const std::string saved = WriteToBytes(
      [&](FileResource* file) { return registry.Save(file, streams); }, &ok);
  ASSERT_TRUE(ok);
  RegularDecisionTreeRegistry reloaded;
  TestResource again(saved, ResourceKind::kMapped);
  ASSERT_TRUE(reloaded.Load(again.get(), streams));

  struct Case {
    std::string text;
    std::vector<ModelType> streams;
    std::vector<std::string> errors;
  };
  // Streams are expected in list order, so "<mcp>" where "dur" is due fails. An empty body logs
  // the reader's error, then the registry's. With {DUR}, the second "<dur>" stands where
  // "</TREES>" is expected.
  const Case cases[] = {
      {"<TREE>", streams, {"Opening tag \"TREES\" not found"}},
      {"<TREES> <mcp>", streams, {"Opening tag \"dur\" not found"}},
      {"<TREES> <dur> </dur>",
       streams,
       {"No trees loaded!", "Failed to load regular tree \"dur\""}},
      {"<TREES> <dur> {*}[2] \"d_1\" </dur> <dur>",
       {DUR},
       {"Closing tag \"TREES\" not found"}},
      // A question of another stream is unknown here.
      {"<TREES> <dur> QS Q { \"*\" } {*}[2] \"d_1\" </dur> <mcp> {*}[2] { 0 Q "
       "\"m_1\" \"m_2\" } </mcp> </TREES>",
       streams,
       {"Failed to load tree!", "Failed to load regular tree \"mcp\""}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    RegularDecisionTreeRegistry bad;
    TestResource input(c.text, ResourceKind::kMapped);
    EXPECT_FALSE(bad.Load(input.get(), c.streams)) << c.text;
    EXPECT_EQ(LogTexts(log, Error), c.errors) << c.text;
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
