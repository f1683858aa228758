// Template bodies of top_order_visitor.h.

#ifndef NLP_FST_LIB_TOP_ORDER_VISITOR_INL_H_
#define NLP_FST_LIB_TOP_ORDER_VISITOR_INL_H_

#include <algorithm>
#include <vector>

#include "nlp/fst/lib/top_order_visitor.h"

namespace nlp_fst {

template <class Arc>
void TopOrderVisitor<Arc>::FinishVisit() {
  if (*acyclic_) {
    order_->clear();
    const StateId n = static_cast<StateId>(finish_.size());
    // One entry per state; a visit limited to the start state's tree may
    // have finished states with larger ids than their number.
    StateId size = n;
    for (StateId s : finish_) size = std::max(size, s + 1);
    order_->resize(size, kNoStateId);
    for (StateId i = 0; i < n; ++i) (*order_)[finish_[n - 1 - i]] = i;
  }
  finish_ = std::vector<StateId>();
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_TOP_ORDER_VISITOR_INL_H_
