// The stacks of a pushdown transducer, as the parenthesis composition
// meets them: every stack content reached gets an integer stack id (0 for
// the empty stack, then 1, 2, ... in order of first reach; the same content
// always the same id), so that the id can serve as a filter state.
//
// Parenthesis pairs are (open label, close label); a pair's paren id is its
// position in the list. A label in several pairs belongs to the last of
// them; a pair whose two labels are equal acts as an open parenthesis.

#ifndef NLP_FST_LIB_PDT_STACK_H_
#define NLP_FST_LIB_PDT_STACK_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nlp_fst {

template <class StackId, class Label>
class PdtStack {
 public:
  using ParenPairs = std::vector<std::pair<Label, Label>>;

  explicit PdtStack(const ParenPairs& parens);

  // The stack id after moving over label from stack_id: unchanged for a
  // label that is not a parenthesis, -1 for a move that is not allowed (a
  // close that does not close the innermost open parenthesis).
  StackId Find(StackId stack_id, Label label);
  // The paren id on top of the stack (-1 for the empty stack).
  ptrdiff_t Top(StackId stack_id) const {
    return stack_id < 0 ? -1 : nodes_[stack_id].paren_id;
  }
  // A stack over any list of pairs is sound.
  bool Error() const { return false; }
  // The number of stack ids handed out, the empty stack included.
  size_t Size() const { return nodes_.size(); }
  const ParenPairs& Parens() const { return parens_; }

 private:
  struct StackNode {
    StackId parent_id;
    ptrdiff_t paren_id;
  };
  // (stack id, open label), hashed as open label * 7853 + stack id.
  struct ChildHash {
    size_t operator()(const std::pair<StackId, Label>& key) const {
      return static_cast<uint32_t>(key.second) * 7853U +
             static_cast<uint32_t>(key.first);
    }
  };

  ParenPairs parens_;
  std::vector<StackNode> nodes_;
  std::unordered_map<Label, size_t> paren_map_;
  std::unordered_map<std::pair<StackId, Label>, StackId, ChildHash> child_map_;
  Label min_paren_ = -1;
  Label max_paren_ = -1;
};

template <class StackId, class Label>
PdtStack<StackId, Label>::PdtStack(const ParenPairs& parens) : parens_(parens) {
  for (size_t i = 0; i < parens_.size(); ++i) {
    for (const Label label : {parens_[i].first, parens_[i].second}) {
      paren_map_[label] = i;
      if (min_paren_ == -1 || label < min_paren_) min_paren_ = label;
      if (max_paren_ == -1 || label > max_paren_) max_paren_ = label;
    }
  }
  nodes_.push_back(StackNode{-1, -1});
}

template <class StackId, class Label>
StackId PdtStack<StackId, Label>::Find(StackId stack_id, Label label) {
  if (parens_.empty() || label < min_paren_ || label > max_paren_) {
    return stack_id;
  }
  const auto it = paren_map_.find(label);
  if (it == paren_map_.end()) return stack_id;
  const size_t paren_id = it->second;
  if (label != parens_[paren_id].first) {  // A close parenthesis.
    const StackNode& node = nodes_[stack_id];
    return node.paren_id == static_cast<ptrdiff_t>(paren_id) ? node.parent_id
                                                             : -1;
  }
  const auto key = std::make_pair(stack_id, label);
  const auto child = child_map_.find(key);
  if (child != child_map_.end()) return child->second;
  const StackId new_id = static_cast<StackId>(nodes_.size());
  nodes_.push_back(StackNode{stack_id, static_cast<ptrdiff_t>(paren_id)});
  child_map_.emplace(key, new_id);
  return new_id;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PDT_STACK_H_
