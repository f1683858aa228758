// Template bodies of the two-level stacks (mpdt_stack.h).

#ifndef NLP_FST_LIB_MPDT_STACK_INL_H_
#define NLP_FST_LIB_MPDT_STACK_INL_H_

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/mpdt_stack.h"
#include "nlp/fst/lib/pdt_stack-inl.h"

namespace nlp_fst {

// The pair lists and the label maps are filled in one pass. A length mismatch or an out-of-range
// level stops it at once, leaving stacks_ empty and the maps partly filled, which is why Find and
// Top test error_ first.
template <class StackId, class Label>
MPdtStack<StackId, Label>::MPdtStack(const ParenPairs& parens,
                                     const std::vector<Label>& assignments)
    : parens_(parens) {
  if (parens.size() != assignments.size()) {
    LOG(ERROR) << "MPdtStack: parens of different size from assignments";
    error_ = true;
    return;
  }
  std::array<ParenPairs, kNumLevels> level_parens;
  for (size_t i = 0; i < parens.size(); ++i) {
    const Label assignment = assignments[i];
    if (assignment < 1 || assignment > kNumLevels) {
      LOG(ERROR) << "MPdtStack: specified level " << assignment - 1
                 << " out of bounds";
      error_ = true;
      return;
    }
    // Example: assignments {2, 1, 2} put pairs 0 and 2 at positions 0 and 1 of level 1 and pair 1
    // at position 0 of level 0, so level_paren_map_ gets (1,0)->0, (1,1)->2 and (0,0)->1.
    const int level = static_cast<int>(assignment - 1);
    level_parens[level].push_back(parens[i]);
    const ptrdiff_t position =
        static_cast<ptrdiff_t>(level_parens[level].size()) - 1;
    for (const Label label : {parens[i].first, parens[i].second}) {
      level_map_[label] = level;
      paren_id_map_[label] = i;
      // The bounds over all parenthesis labels let Find turn most other labels away without a hash
      // lookup.
      if (min_paren_ == -1 || label < min_paren_) min_paren_ = label;
      if (max_paren_ == -1 || label > max_paren_) max_paren_ = label;
    }
    level_paren_map_[std::make_pair(level, position)] =
        static_cast<ptrdiff_t>(i);
  }
  for (int level = 0; level < kNumLevels; ++level) {
    stacks_.emplace_back(level_parens[level]);
  }
  // Ids -1 and 0 are fixed for the refused and the all-empty configuration, so ConfigId hands out
  // fresh ids from 1.
  const Config none = {-1, -1};
  const Config empty = {0, 0};
  config_to_id_[none] = -1;
  id_to_config_[-1] = none;
  config_to_id_[empty] = 0;
  id_to_config_[0] = empty;
}

template <class StackId, class Label>
bool MPdtStack<StackId, Label>::IsParen(Label label) const {
  // Scans parens_ rather than the maps, because in error the maps may hold only some of the pairs.
  for (const auto& pair : parens_) {
    if (pair.first == label || pair.second == label) return true;
  }
  return false;
}

template <class StackId, class Label>
StackId MPdtStack<StackId, Label>::Find(StackId stack_id, Label label) {
  if (error_) return IsParen(label) ? -1 : stack_id;
  if (parens_.empty() || label < min_paren_ || label > max_paren_) {
    return stack_id;
  }
  const auto it = paren_id_map_.find(label);
  if (it == paren_id_map_.end()) return stack_id;
  const auto config_it = id_to_config_.find(stack_id);
  if (config_it == id_to_config_.end() || stack_id < 0) return -1;
  Config config = config_it->second;
  const int level = level_map_[label];
  // A close parenthesis needs every lower level at stack id 0: with config {2, 0}, a close of
  // level 1 finds level 0 at 2 and is refused, while a close of level 0 goes on to that level's
  // stack.
  if (label != parens_[it->second].first) {  // A close parenthesis.
    for (int lower = 0; lower < level; ++lower) {
      if (config[lower] > 0) return -1;
    }
  }
  const StackId next = stacks_[level].Find(config[level], label);
  if (next == -1) return -1;
  // Only the moved level changes, and interning makes equal configurations share one id.
  config[level] = next;
  return ConfigId(config);
}

template <class StackId, class Label>
StackId MPdtStack<StackId, Label>::ConfigId(const Config& config) {
  const auto it = config_to_id_.find(config);
  if (it != config_to_id_.end()) return it->second;
  const StackId id = next_stack_id_++;
  config_to_id_[config] = id;
  id_to_config_[id] = config;
  return id;
}

template <class StackId, class Label>
ptrdiff_t MPdtStack<StackId, Label>::Top(StackId stack_id) const {
  if (error_ || stack_id == -1) return -1;
  const auto it = id_to_config_.find(stack_id);
  if (it == id_to_config_.end()) return -1;
  const Config& config = it->second;
  // Levels are scanned from 0 upward and the first with a positive id decides; its position within
  // that level is mapped back to the index in the full list.
  for (int level = 0; level < kNumLevels; ++level) {
    if (config[level] < 1) continue;
    const ptrdiff_t position = stacks_[level].Top(config[level]);
    if (position == -1) return -1;
    const auto paren = level_paren_map_.find(std::make_pair(level, position));
    return paren == level_paren_map_.end() ? -1 : paren->second;
  }
  return -1;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MPDT_STACK_INL_H_
