// Template bodies of queue.h.

#ifndef NLP_FST_LIB_QUEUE_INL_H_
#define NLP_FST_LIB_QUEUE_INL_H_

#include <vector>

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/queue.h"
#include "nlp/fst/lib/top_order_visitor.h"

namespace nlp_fst {

// The visitor records each state's position in order_ and sets acyclic by whether the DFS over the
// arcs filter admits meets no cycle.
template <class Arc, class ArcFilter>
TopOrderQueue::TopOrderQueue(const Fst<Arc>& fst, ArcFilter filter)
    : QueueBase(kTopOrderQueue) {
  bool acyclic = false;
  TopOrderVisitor<Arc> visitor(&order_, &acyclic);
  DfsVisit(fst, &visitor, filter);
  if (!acyclic) {
    FSTERROR() << "TopOrderQueue: fst is not acyclic.";
    SetError(true);
    // With order_ empty, state_ gets no positions, so Enqueue_'s bounds check drops every state
    // and the queue stays empty.
    order_.clear();
  }
  state_.assign(order_.size(), kNoStateId);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_QUEUE_INL_H_
