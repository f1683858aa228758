// The rewrite report over small trees.

#include "speech/tavo/voice_build/question_rewrite_report.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_io.h"
#include "speech/tavo/voice_build/voice_labels_test_util.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

// A stream of source questions and trees, read as the converter reads them.
std::unique_ptr<hmm::RegularDecisionTreeSet> Trees(const std::string& text) {
  // The text is read from memory through the same loader the converter uses. A parse failure
  // yields null, which the caller's ASSERT_NE turns into a test failure.
  MemoryFileResourceImpl<SimpleFileResource> file(text.data(), text.size());
  std::unique_ptr<hmm::RegularDecisionTreeSet> trees(
      new hmm::RegularDecisionTreeSet);
  if (!hmm::LoadHts(&file, "", trees.get())) return nullptr;
  return trees;
}

// In the mcp stream, the first tree has three inner nodes (C-pau, C-Syl_Accent==0, TOBI-LL) and
// the second has one C-pau node, so C-pau counts 2.
TEST(QuestionRewriteReportTest, CountsQuestionsAndNodesPerClass) {
  const char kQuestions[] =
      "QS C-pau { \"*-pau+*\" }\n"
      "QS C-Syl_Accent==0 { \"*-0-*\" }\n"
      "QS L-Syl_Stress==1 { \"*/A:1_*\" }\n"
      "QS TOBI-LL { \"*|L-L%/I:*\" }\n"
      "QS TOBI-NONE { \"*|NONE/I:*\" }\n";
  // mcp: two trees; dur: one tree asking one question twice.
  std::unique_ptr<hmm::RegularDecisionTreeSet> mcp =
      Trees(std::string(kQuestions) +
            "{*}[2] {\n0 C-pau -1 \"m_1\"\n-1 C-Syl_Accent==0 -2 \"m_2\"\n"
            "-2 TOBI-LL \"m_3\" \"m_4\"\n}\n"
            "{*}[3] {\n0 C-pau \"m_1\" \"m_2\"\n}\n");
  // The dur tree asks L-Syl_Stress==1 twice and TOBI-NONE once, giving 3 nodes. C-pau appears
  // nowhere in it.
  std::unique_ptr<hmm::RegularDecisionTreeSet> dur =
      Trees(std::string(kQuestions) +
            "{*}[2] {\n0 L-Syl_Stress==1 -1 \"d_1\"\n"
            "-1 L-Syl_Stress==1 -2 \"d_2\"\n-2 TOBI-NONE \"d_3\" \"d_4\"\n}\n");
  ASSERT_NE(mcp, nullptr);
  ASSERT_NE(dur, nullptr);
  const std::vector<StreamQuestionNodes> streams = {
      CountQuestionNodes("mcp", *mcp), CountQuestionNodes("dur", *dur)};
  EXPECT_EQ(streams[0].nodes,
            (std::map<std::string, int>{
                {"C-pau", 2}, {"C-Syl_Accent==0", 1}, {"TOBI-LL", 1}}));

  TreeMap params;
  ASSERT_TRUE(testing_util::LoadVoiceLabels(&params));
  std::unique_ptr<EngineLabelQuestionRewriter> rewriter =
      EngineLabelQuestionRewriter::Create(params,
                                          testing_util::TestFunctionWords());
  ASSERT_NE(rewriter, nullptr);
  std::vector<std::string> out;
  // Both streams declare the same five questions, so rewriting mcp's list is enough for the
  // rewriter to have seen every question that dur's nodes ask.
  for (const auto& question : mcp->questions_.list()) {
    ASSERT_TRUE(
        rewriter->Rewrite(question->GetName(), question->patterns(), &out));
  }
  // There are 5 questions in all. Nodes total 7, from 4 in mcp plus 3 in dur, and every node's
  // question is known to the rewriter. The per-stream lines imply that C-pau is exact (2 nodes),
  // L-Syl_Stress==1 is near (dur's 2 nodes, 66.7 %), TOBI-LL and TOBI-NONE are constant, and
  // C-Syl_Accent==0 is approximate.
  EXPECT_EQ(
      FormatRewriteReport(rewriter->questions(), streams),
      "questions: 5 (exact 1 20.0 %, near 1 20.0 %, approximate 1 20.0 %, "
      "constant 2 40.0 %)\n"
      "nodes: 7 (exact 2 28.6 %, near 2 28.6 %, approximate 1 14.3 %, "
      "constant 2 28.6 %)\n"
      "  mcp nodes: 4 (exact 2 50.0 %, near 0 0.0 %, approximate 1 25.0 %, "
      "constant 1 25.0 %)\n"
      "  dur nodes: 3 (exact 0 0.0 %, near 2 66.7 %, approximate 0 0.0 %, "
      "constant 1 33.3 %)\n"
      "dropped patterns: 1\n"
      "negated (not accented): 1 questions, 1 nodes\n"
      "always true: 1 questions (TOBI-LL), 1 nodes\n"
      "never true: 1 questions (TOBI-NONE), 1 nodes\n");
}

}  // namespace
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
