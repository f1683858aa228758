/*
 * Checks a compiled tree against its regular source, first by node count and then by comparing two
 * pre-order text dumps built the same way. Both dumps walk with an explicit stack and push the no
 * child before the yes child, so the yes subtree is written first. Internal nodes write a question
 * id and leaves a PDF id, each followed by a space. The regular dump takes its question ids from
 * the compiler data passed in.
 */
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_checker.h"

#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_questions.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace tavo {
namespace hmm {

bool CompactDecisionTreeChecker::Validate(
    const RegularDecisionTree& regular, const CompactDecisionTree& compact,
    const CompactQuestionCompilerData& data) {
  const int nodes = regular.num_nodes(regular.root_);
  if (nodes != compact.num_values()) {
    TAVO_ERROR("Number of nodes mismatch (%d <==> %d)", nodes,
               compact.num_values());
    return false;
  }
  // Equal counts can still hide a different shape or different values; for example a root asking
  // question 1 with yes leaf 2 and no leaf 1 dumps as "NODE1 LEAF2 LEAF1 ".
  if (DumpRegularTree(regular, data) != DumpCompactTree(compact)) {
    TAVO_ERROR("Structural mismatch!");
    TAVO_ERROR("[hmm decision tree] Validation failed!");
    return false;
  }
  return true;
}

std::string CompactDecisionTreeChecker::DumpRegularTree(
    const RegularDecisionTree& tree, const CompactQuestionCompilerData& data) {
  std::string dump;
  std::vector<const RegularTreeNode*> pending;
  if (tree.root() != nullptr) pending.push_back(tree.root());
  while (!pending.empty()) {
    const RegularTreeNode* node = pending.back();
    pending.pop_back();
    if (node->is_leaf()) {
      dump += "LEAF" + std::to_string(node->pdf_id_) + " ";
      continue;
    }
    // Stays "UNKNOWN" when the node has no question or its name has no compact id, since the
    // lookup leaves the string untouched on failure; a compact dump only writes numbers, so the
    // two dumps then differ.
    std::string id = "UNKNOWN";
    if (node->question_ != nullptr) {
      data.LookupQuestionCompactName(node->question_->GetName(), id);
    }
    dump += "NODE" + id + " ";
    if (node->right_ != nullptr) pending.push_back(node->right());
    if (node->left_ != nullptr) pending.push_back(node->left());
  }
  return dump;
}

std::string CompactDecisionTreeChecker::DumpCompactTree(
    const CompactDecisionTree& tree) {
  std::string dump;
  std::vector<uint32_t> pending = {0};
  while (!pending.empty()) {
    const uint32_t position = pending.back();
    pending.pop_back();
    if (!tree.bit(position)) continue;  // Beyond the bits, or an empty slot.
    const uint32_t index = tree.rank(position);
    // A rank past the value array is skipped rather than read, so a malformed tree just gives a
    // shorter dump.
    if (index >= tree.num_values()) continue;
    if (tree.is_leaf(position)) {
      dump += "LEAF" + std::to_string(tree.value(index)) + " ";
      continue;
    }
    dump += "NODE" + std::to_string(tree.value(index)) + " ";
    pending.push_back(tree.right_tree_index(position));
    pending.push_back(tree.left_tree_index(position));
  }
  return dump;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
