// The text tree section of a flexible voice: "<TREES>", per stream its tag,
// its body and its close tag, then "</TREES>".
#ifndef SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_REGISTRY_H_
#define SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_REGISTRY_H_

#include <vector>

#include "speech/tavo/engine/hmm/decision_trees/decision_tree_base.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree.h"

namespace speech {
namespace tavo {
namespace hmm {

class RegularDecisionTreeRegistry
    : public DecisionTreeRegistry<RegularDecisionTreeSet> {
 public:
  // Reads the listed streams in list order; a stream read twice keeps its
  // first set. False after an error line, keeping the sets read so far.
  bool Load(FileResource* file, const std::vector<ModelType>& streams) override;
  // Writes the listed streams; false when one has no set or a write fails.
  bool Save(FileResource* file,
            const std::vector<ModelType>& streams) const override;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DECISION_TREES_REGULAR_DECISION_TREE_REGISTRY_H_
