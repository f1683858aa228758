// Checks a compiled tree against its source: the same number of nodes and
// the same pre-order dump of questions and leaves.
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_CHECKER_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_CHECKER_H_

#include <string>

namespace speech {
namespace tavo {
namespace hmm {

class CompactDecisionTree;
class CompactQuestionCompilerData;
class RegularDecisionTree;

class CompactDecisionTreeChecker {
 public:
  static bool Validate(const RegularDecisionTree& regular,
                       const CompactDecisionTree& compact,
                       const CompactQuestionCompilerData& data);

  // Pre-order dumps: "LEAF<pdf> " per leaf, "NODE<question id> " per
  // internal node, then its yes and its no subtree.
  static std::string DumpRegularTree(const RegularDecisionTree& tree,
                                     const CompactQuestionCompilerData& data);
  static std::string DumpCompactTree(const CompactDecisionTree& tree);
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_COMPACT_DECISION_TREE_CHECKER_H_
