/*
 * Frees and counts decision-tree nodes with an explicit stack instead of recursion, so tree depth
 * is limited only by heap memory. Both walks pop a node and then push its right and left children,
 * so left subtrees are visited first.
 */
#include "speech/tavo/engine/hmm/decision_trees/decision_tree_base.h"

#include <vector>

namespace speech {
namespace tavo {

// Only clears the links; DestroyTree frees the children, so deleting one node never cascades.
DecisionTreeNodeBase::~DecisionTreeNodeBase() {
  question_ = nullptr;
  left_ = nullptr;
  right_ = nullptr;
}

void DestroyTree(const DecisionTreeNodeBase* node) {
  std::vector<const DecisionTreeNodeBase*> pending;
  if (node != nullptr) pending.push_back(node);
  while (!pending.empty()) {
    const DecisionTreeNodeBase* current = pending.back();
    pending.pop_back();
    // The children are taken before the delete, because their pointers live in the node being
    // freed.
    if (current->right_ != nullptr) pending.push_back(current->right_);
    if (current->left_ != nullptr) pending.push_back(current->left_);
    delete current;
  }
}

DecisionTreeBase::~DecisionTreeBase() {
  DestroyTree(root_);
  root_ = nullptr;
}

int DecisionTreeBase::num_nodes(const DecisionTreeNodeBase* node) const {
  int count = 0;
  std::vector<const DecisionTreeNodeBase*> pending;
  if (node != nullptr) pending.push_back(node);
  while (!pending.empty()) {
    const DecisionTreeNodeBase* current = pending.back();
    pending.pop_back();
    ++count;
    if (current->right_ != nullptr) pending.push_back(current->right_);
    if (current->left_ != nullptr) pending.push_back(current->left_);
  }
  return count;
}

}  // namespace tavo
}  // namespace speech
