/*
 * Frees a set's trees and maps a label to a PDF id by walking the tree of one emitting state. Each
 * internal node asks its question about the label and goes left on yes and right on no, until a
 * leaf supplies pdf_id_. FindPdfId runs the traced walk with both records null.
 */
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace tavo {
namespace hmm {

RegularDecisionTreeSet::~RegularDecisionTreeSet() {
  for (RegularDecisionTree* tree : trees_) delete tree;
  trees_.clear();
}

bool RegularDecisionTreeSet::FindPdfId(
    const RegularDecisionTreeRegistry& registry, const std::string& label,
    unsigned short state, unsigned int& pdf_id) const {
  return FindPdfIdAndTrace(registry, label, state, &pdf_id, nullptr, nullptr);
}

bool RegularDecisionTreeSet::FindPdfIdAndTrace(
    const RegularDecisionTreeRegistry& /*registry*/, const std::string& label,
    unsigned short state, unsigned int* pdf_id,
    std::vector<std::string>* questions, std::vector<bool>* answers) const {
  // Records are cleared first, so a failed lookup leaves them holding only the steps actually
  // taken.
  if (questions != nullptr) questions->clear();
  if (answers != nullptr) answers->clear();
  if (state >= trees_.size() || trees_[state] == nullptr) return false;
  const RegularTreeNode* node = trees_[state]->root();
  if (node == nullptr) return false;
  const PattMatchPredictee predictee(&label);
  while (!node->is_leaf()) {
    // A node without a question counts as no and takes the right branch.
    const bool yes =
        node->question_ != nullptr && node->question_->Satisfies(predictee);
    if (questions != nullptr) {
      questions->push_back(node->question_ != nullptr
                               ? node->question_->GetName()
                               : std::string("?"));
    }
    if (answers != nullptr) answers->push_back(yes);
    node = yes ? node->left() : node->right();
    if (node == nullptr) return false;
  }
  *pdf_id = static_cast<unsigned int>(node->pdf_id_);
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
