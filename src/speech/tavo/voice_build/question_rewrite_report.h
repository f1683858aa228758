// What the question rewrite did to a converted voice: questions and tree
// nodes per mapping class, patterns dropped, negated and constant
// questions, printed by the voice converter.

#ifndef SPEECH_TAVO_VOICE_BUILD_QUESTION_REWRITE_REPORT_H_
#define SPEECH_TAVO_VOICE_BUILD_QUESTION_REWRITE_REPORT_H_

#include <map>
#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"
#include "speech/tavo/voice_build/engine_label_question_rewriter.h"

namespace speech {
namespace tavo {
namespace voice_build {

// The nodes of one stream's trees that ask each question, by name.
struct StreamQuestionNodes {
  std::string stream;
  std::map<std::string, int> nodes;
};

// Counts the question nodes of every tree of `trees`.
StreamQuestionNodes CountQuestionNodes(
    const std::string& stream, const hmm::RegularDecisionTreeSet& trees);

// The report: one line for the questions, one for all nodes and one per
// stream, each with its share per class; then the dropped patterns, the
// negated and the constant questions with their nodes. Nodes of questions
// the rewriter has not seen are left out.
std::string FormatRewriteReport(
    const std::map<std::string, RewrittenQuestion>& questions,
    const std::vector<StreamQuestionNodes>& streams);

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_QUESTION_REWRITE_REPORT_H_
