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

// Instantiated once, in paren_compose.cc.
extern template class PdtStack<int, int>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PDT_STACK_H_
