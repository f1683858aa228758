// Checks that compact trees answer as the regular trees they were compiled
// from, for every listed label and every state of every stream.
#ifndef SPEECH_TAVO_ENGINE_HMM_TESTING_TREE_AGREEMENT_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_HMM_TESTING_TREE_AGREEMENT_FOR_TEST_H_

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"

namespace speech {
namespace tavo {
namespace hmm {

inline void ExpectSameAnswers(const RegularDecisionTreeRegistry& regular,
                              const CompactDecisionTreeRegistry& compact,
                              const std::vector<std::string>& labels) {
  ASSERT_EQ(compact.size(), regular.size());
  for (const auto& entry : regular) {
    const CompactDecisionTreeSet* set = compact.Find(entry.first);
    ASSERT_NE(set, nullptr);
    for (unsigned short state = 0; state < entry.second->trees_.size();
         ++state) {
      for (const std::string& label : labels) {
        unsigned int expected = 0;
        unsigned short pdf = 0;
        ASSERT_TRUE(entry.second->FindPdfId(regular, label, state, expected));
        ASSERT_TRUE(set->FindPdfId(compact, label, state, pdf));
        ASSERT_EQ(pdf, expected) << label << " state " << state;
      }
    }
  }
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_TESTING_TREE_AGREEMENT_FOR_TEST_H_
