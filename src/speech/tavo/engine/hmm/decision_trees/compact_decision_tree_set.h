// The compact trees of one stream, one per emitting state.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_SET_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_SET_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree.h"

namespace speech {
namespace tavo {
namespace hmm {

class CompactDecisionTreeRegistry;

class CompactDecisionTreeSet {
 public:
  explicit CompactDecisionTreeSet(unsigned int count) : trees_(count) {}
  CompactDecisionTreeSet(const CompactDecisionTreeSet&) = delete;
  CompactDecisionTreeSet& operator=(const CompactDecisionTreeSet&) = delete;

  // The PDF id (from 1) of emitting state `state` for `label`, asking the
  // questions of `registry`. False for a state without a tree (with an
  // error line) or an empty tree.
  bool FindPdfId(const CompactDecisionTreeRegistry& registry,
                 const std::string& label, unsigned short state,
                 unsigned short& pdf_id) const;

  std::vector<CompactDecisionTree> trees_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_SET_H_
