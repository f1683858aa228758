// The pointer-based decision trees of flexible voices: every tree of a
// stream, one per emitting state, with the questions its nodes ask.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/decision_tree_base.h"
#include "speech/tavo/engine/hmm/decision_trees/patt_match_question.h"

namespace speech {
namespace tavo {
namespace hmm {

class RegularDecisionTreeRegistry;

class RegularTreeNode : public DecisionTreeNodeBase {
 public:
  RegularTreeNode* left() const { return static_cast<RegularTreeNode*>(left_); }
  RegularTreeNode* right() const {
    return static_cast<RegularTreeNode*>(right_);
  }

  // The node created just before this one while reading; not owned.
  RegularTreeNode* previous_ = nullptr;
  // The node number of the file: 0 for the root and for every leaf.
  int id_ = 0;
  // Leaves: the number after the last underscore of the name, and the name.
  int pdf_id_ = 0;
  std::string pdf_name_;
};

class RegularDecisionTree : public DecisionTreeBase {
 public:
  RegularTreeNode* root() const { return static_cast<RegularTreeNode*>(root_); }

  int state_ = 0;             // The number written in the head.
  std::vector<int> streams_;  // The head's stream list; empty when plain.
  std::string leaf_prefix_;   // Before the first "_" of the first no leaf.
  RegularTreeNode* newest_node_ = nullptr;
};

class RegularDecisionTreeSet {
 public:
  RegularDecisionTreeSet() = default;
  RegularDecisionTreeSet(const RegularDecisionTreeSet&) = delete;
  RegularDecisionTreeSet& operator=(const RegularDecisionTreeSet&) = delete;
  ~RegularDecisionTreeSet();

  // The PDF id (from 1) of emitting state `state` for `label`; false when
  // the state has no tree or the tree no root. `registry` is not consulted.
  bool FindPdfId(const RegularDecisionTreeRegistry& registry,
                 const std::string& label, unsigned short state,
                 unsigned int& pdf_id) const;
  // As FindPdfId, and the name and answer of every question asked on the
  // way ("?" for a node without a question).
  bool FindPdfIdAndTrace(const RegularDecisionTreeRegistry& registry,
                         const std::string& label, unsigned short state,
                         unsigned int* pdf_id,
                         std::vector<std::string>* questions,
                         std::vector<bool>* answers) const;

  // Shares the questions of `questions` (and copies its ownership flag).
  void set_questions(const PattMatchQuestions& questions) {
    questions_ = questions;
  }

  std::vector<RegularDecisionTree*> trees_;  // Owned; position = state.
  PattMatchQuestions questions_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_H_
