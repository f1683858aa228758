/*
 * FindPdfId walks one state's tree from position 0: a present slot's rank indexes its value, a
 * leaf returns that value as the PDF id, and an internal node asks its question through the
 * registry and moves to slot 2·index+1 when it holds and to 2·index+2 when not. Satisfies tries
 * the question's patterns in order, copying each into a terminated buffer for the matcher.
 */
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_set.h"

#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/string_pattern_matcher.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// Whether one of the patterns of compact question `question` matches.
bool Satisfies(const CompactDecisionTreeRegistry& registry,
               const std::string& label, uint16_t question) {
  // String lengths are single bytes, at most 255, so the pattern and its terminator always fit.
  char pattern[1024];
  const unsigned int size = registry.question_size(question);
  for (unsigned int i = 0; i < size; ++i) {
    const uint16_t id = registry.question_string(question, i);
    const unsigned int length = registry.string_length(id);
    memcpy(pattern, registry.string_data(id), length);
    pattern[length] = '\0';
    if (StringPatternMatcher::Match(label.c_str(), pattern)) return true;
  }
  return false;
}

}  // namespace

bool CompactDecisionTreeSet::FindPdfId(
    const CompactDecisionTreeRegistry& registry, const std::string& label,
    unsigned short state, unsigned short& pdf_id) const {
  if (state >= trees_.size()) {
    TAVO_ERROR(
        "[hmm decision tree] Invalid state ID %d (models have %d states)",
        state, static_cast<int>(trees_.size()));
    return false;
  }
  const CompactDecisionTree& tree = trees_[state];
  uint32_t position = 0;
  while (true) {
    // Loaded trees are checked so that this holds for every node reached.
    if (!tree.bit(position)) return false;
    const uint32_t index = tree.rank(position);
    if (index >= tree.num_values()) return false;
    const uint16_t value = tree.value(index);
    if (tree.is_leaf(position)) {
      pdf_id = value;
      return true;
    }
    if (value >= registry.num_questions()) return false;
    // At the root, index 0, yes leads to slot 1 and no to slot 2.
    position =
        Satisfies(registry, label, value) ? 2 * index + 1 : 2 * index + 2;
  }
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
