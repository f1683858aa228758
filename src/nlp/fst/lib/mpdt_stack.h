// The stacks of a pushdown transducer with two stacks, as the multi-stack
// parenthesis composition meets them. Every parenthesis pair is assigned to
// level 1 or 2 (0 and 1 inside); each level keeps its own PdtStack over its
// pairs, and one integer stack id names the pair of level stacks: 0 both
// empty, then 1, 2, ... in order of first reach. A close parenthesis of a
// level is accepted only while every lower level is empty; open
// parentheses of either level at any time.
//
// The assignments come from grammar archives: lists of the wrong length or
// with levels other than 1 and 2 are logged as errors and leave the stack
// in error (Error()), in which every parenthesis move is refused.

#ifndef NLP_FST_LIB_MPDT_STACK_H_
#define NLP_FST_LIB_MPDT_STACK_H_

#include <array>
#include <cstddef>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/pdt_stack.h"

namespace nlp_fst {

template <class StackId, class Label>
class MPdtStack {
 public:
  static constexpr int kNumLevels = 2;
  using ParenPairs = std::vector<std::pair<Label, Label>>;
  using Config = std::array<StackId, kNumLevels>;

  MPdtStack(const ParenPairs& parens, const std::vector<Label>& assignments);

  // The stack id after moving over label from stack_id (one handed out by
  // this stack): unchanged for a label that is not a parenthesis, -1 for a
  // move that is not allowed.
  StackId Find(StackId stack_id, Label label);
  // The paren id (in the full list) of the close parenthesis that the
  // stacks of stack_id accept next: the innermost open parenthesis of the
  // lowest non-empty level; -1 when every level is empty.
  ptrdiff_t Top(StackId stack_id) const;
  bool Error() const { return error_; }
  const ParenPairs& Parens() const { return parens_; }

 private:
  // Whether label belongs to any pair (used only in error).
  bool IsParen(Label label) const;
  StackId ConfigId(const Config& config);

  bool error_ = false;
  Label min_paren_ = -1;
  Label max_paren_ = -1;
  std::unordered_map<Label, int> level_map_;
  ParenPairs parens_;
  std::unordered_map<Label, size_t> paren_id_map_;
  // (level, position within the level) to paren id.
  std::map<std::pair<int, ptrdiff_t>, ptrdiff_t> level_paren_map_;
  std::map<Config, StackId> config_to_id_;
  std::unordered_map<StackId, Config> id_to_config_;
  StackId next_stack_id_ = 1;
  std::vector<PdtStack<StackId, Label>> stacks_;
};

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
    const int level = static_cast<int>(assignment - 1);
    level_parens[level].push_back(parens[i]);
    const ptrdiff_t position =
        static_cast<ptrdiff_t>(level_parens[level].size()) - 1;
    for (const Label label : {parens[i].first, parens[i].second}) {
      level_map_[label] = level;
      paren_id_map_[label] = i;
      if (min_paren_ == -1 || label < min_paren_) min_paren_ = label;
      if (max_paren_ == -1 || label > max_paren_) max_paren_ = label;
    }
    level_paren_map_[std::make_pair(level, position)] =
        static_cast<ptrdiff_t>(i);
  }
  for (int level = 0; level < kNumLevels; ++level) {
    stacks_.emplace_back(level_parens[level]);
  }
  const Config none = {-1, -1};
  const Config empty = {0, 0};
  config_to_id_[none] = -1;
  id_to_config_[-1] = none;
  config_to_id_[empty] = 0;
  id_to_config_[0] = empty;
}

template <class StackId, class Label>
bool MPdtStack<StackId, Label>::IsParen(Label label) const {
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
  if (label != parens_[it->second].first) {  // A close parenthesis.
    for (int lower = 0; lower < level; ++lower) {
      if (config[lower] > 0) return -1;
    }
  }
  const StackId next = stacks_[level].Find(config[level], label);
  if (next == -1) return -1;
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

#endif  // NLP_FST_LIB_MPDT_STACK_H_
