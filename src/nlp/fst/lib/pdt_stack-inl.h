// Template bodies of the stacks of a pushdown transducer (pdt_stack.h).

#ifndef NLP_FST_LIB_PDT_STACK_INL_H_
#define NLP_FST_LIB_PDT_STACK_INL_H_

#include "nlp/fst/lib/pdt_stack.h"

namespace nlp_fst {

// Maps each parenthesis label to its pair's index, with later pairs overwriting earlier ones. It
// also keeps the least and greatest label for a quick range test. Node 0, with no parent and no
// paren, is the empty stack.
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
  // A close pops only when the top pair is its own. With pairs {(1, 2)}, Find(1, 2) gives 0, but
  // Find(0, 2) gives -1.
  if (label != parens_[paren_id].first) {  // A close parenthesis.
    const StackNode& node = nodes_[stack_id];
    return node.paren_id == static_cast<ptrdiff_t>(paren_id) ? node.parent_id
                                                             : -1;
  }
  // Pushes are memoized per (stack id, open label), so the same content always gets the same id.
  // New ids follow nodes_.size(), as in Find(0, 1) == 1 the first time.
  const auto key = std::make_pair(stack_id, label);
  const auto child = child_map_.find(key);
  if (child != child_map_.end()) return child->second;
  const StackId new_id = static_cast<StackId>(nodes_.size());
  nodes_.push_back(StackNode{stack_id, static_cast<ptrdiff_t>(paren_id)});
  child_map_.emplace(key, new_id);
  return new_id;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_PDT_STACK_INL_H_
