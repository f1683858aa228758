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

// Instantiated once, in paren_compose.cc.
extern template class MPdtStack<int, int>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MPDT_STACK_H_
