/*
 * Summarizes how a question rewrite went. CountQuestionNodes walks every tree of one stream and
 * tallies, per question name, the inner nodes that ask it. FormatRewriteReport joins those tallies
 * with the rewriter's per-question results and counts questions and nodes per mapping class, over
 * all streams and per stream. ClassCounts holds one counter per class and prints the total with
 * each class's count and share. All counting is done before any line is formatted, so every line
 * sees complete totals.
 */
#include "speech/tavo/voice_build/question_rewrite_report.h"

#include <cstdio>

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

// Count arrays are indexed by static_cast<int> of a MappingClass, and Format casts 0..3 back, so
// every mapping class must cast to a value in 0..3.
constexpr int kClasses = 4;

// Counts per mapping class, printed with their shares.
struct ClassCounts {
  int count[kClasses] = {0, 0, 0, 0};

  int total() const {
    int sum = 0;
    for (int c : count) sum += c;
    return sum;
  }
  // Each share is 100 * count / total with one decimal. For example, 2 of 7 nodes gives 28.571...,
  // printed as "28.6 %". A zero total prints every share as 0.0 % rather than dividing by zero.
  std::string Format(const std::string& what) const {
    std::string line = what + ": " + std::to_string(total()) + " (";
    for (int i = 0; i < kClasses; ++i) {
      char share[32];
      std::snprintf(share, sizeof(share), "%.1f %%",
                    total() == 0 ? 0.0 : 100.0 * count[i] / total());
      // Only the first class is printed without a leading ", ", so the classes read as one
      // comma-separated list inside the parentheses.
      line += std::string(i == 0 ? "" : ", ") +
              MappingClassName(static_cast<MappingClass>(i)) + " " +
              std::to_string(count[i]) + " " + share;
    }
    return line + ")\n";
  }
};

// "2 questions (A B)".
std::string Names(const std::vector<std::string>& names) {
  // An empty list prints as "0 questions ()".
  std::string text = std::to_string(names.size()) + " questions (";
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : " ") + names[i];
  }
  return text + ")";
}

}  // namespace

// Nodes are keyed by question name, so a question asked by two nodes counts 2 (the test's dur tree
// asks L-Syl_Stress==1 twice). Null trees are skipped. Leaves and null children end a branch. A
// node without a question is not counted, but its children are still visited.
StreamQuestionNodes CountQuestionNodes(
    const std::string& stream, const hmm::RegularDecisionTreeSet& trees) {
  StreamQuestionNodes counts;
  counts.stream = stream;
  for (const hmm::RegularDecisionTree* tree : trees.trees_) {
    if (tree == nullptr) continue;
    // Trees read from files may be deep: an explicit stack, no recursion.
    std::vector<const DecisionTreeNodeBase*> pending = {tree->root_};
    while (!pending.empty()) {
      const DecisionTreeNodeBase* node = pending.back();
      pending.pop_back();
      // A leaf's children are never pushed, so only inner nodes are counted.
      if (node == nullptr || node->is_leaf()) continue;
      if (node->question_ != nullptr) {
        ++counts.nodes[node->question_->GetName()];
      }
      // The visiting order does not matter, because the counts are summed into a map.
      pending.push_back(node->left_);
      pending.push_back(node->right_);
    }
  }
  return counts;
}

// The first pass walks `questions` in name order, so the always-true and never-true lists print
// sorted by name. A question whose rewritten pattern list is empty is counted as never true. A
// question can land in a list and also in any class.
std::string FormatRewriteReport(
    const std::map<std::string, RewrittenQuestion>& questions,
    const std::vector<StreamQuestionNodes>& streams) {
  ClassCounts question_counts;
  int dropped = 0;
  int negated = 0;
  std::vector<std::string> always_true;
  std::vector<std::string> never_true;
  for (const auto& entry : questions) {
    const RewrittenQuestion& question = entry.second;
    ++question_counts.count[static_cast<int>(question.mapping_class)];
    dropped += question.dropped_patterns;
    negated += question.negated;
    if (question.always_true) always_true.push_back(entry.first);
    if (question.patterns.empty()) never_true.push_back(entry.first);
  }
  ClassCounts all_nodes;
  // Indexed in parallel with `streams`, so stream_nodes[s] belongs to streams[s].
  std::vector<ClassCounts> stream_nodes(streams.size());
  int negated_nodes = 0;
  int always_true_nodes = 0;
  int never_true_nodes = 0;
  for (size_t s = 0; s < streams.size(); ++s) {
    for (const auto& entry : streams[s].nodes) {
      auto found = questions.find(entry.first);
      // Node tallies for names the rewriter never saw are skipped, so the node totals can be
      // smaller than the streams' own tallies.
      if (found == questions.end()) continue;
      const RewrittenQuestion& question = found->second;
      const int c = static_cast<int>(question.mapping_class);
      // entry.second is the number of nodes asking this question, so each class gains that many
      // nodes, not one.
      stream_nodes[s].count[c] += entry.second;
      all_nodes.count[c] += entry.second;
      if (question.negated) negated_nodes += entry.second;
      if (question.always_true) always_true_nodes += entry.second;
      if (question.patterns.empty()) never_true_nodes += entry.second;
    }
  }
  // Line order is fixed: questions, all nodes, one indented line per stream in input order, then
  // the dropped, negated, always-true and never-true lines.
  std::string report = question_counts.Format("questions");
  report += all_nodes.Format("nodes");
  for (size_t s = 0; s < streams.size(); ++s) {
    report += stream_nodes[s].Format("  " + streams[s].stream + " nodes");
  }
  report += "dropped patterns: " + std::to_string(dropped) + "\n";
  report += "negated (not accented): " + std::to_string(negated) +
            " questions, " + std::to_string(negated_nodes) + " nodes\n";
  report += "always true: " + Names(always_true) + ", " +
            std::to_string(always_true_nodes) + " nodes\n";
  report += "never true: " + Names(never_true) + ", " +
            std::to_string(never_true_nodes) + " nodes\n";
  return report;
}

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
