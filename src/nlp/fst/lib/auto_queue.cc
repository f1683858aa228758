// The automatic queue over the tropical arc (epsilon closures included) and
// over the reversed tropical and left Gallic arcs (reverse shortest
// distance, weight pushing).

#include "nlp/fst/lib/auto_queue.h"

#include "nlp/fst/lib/auto_queue-inl.h"
#include "nlp/fst/lib/dfs_visit-inl.h"
#include "nlp/fst/lib/top_order_visitor-inl.h"

namespace nlp_fst {

template class TopOrderVisitor<StdReverseArc>;
template void DfsVisit(const Fst<StdReverseArc>&,
                       TopOrderVisitor<StdReverseArc>*,
                       AnyArcFilter<StdReverseArc>, bool);
template class TopOrderVisitor<ReverseLeftGallicArc>;
template void DfsVisit(const Fst<ReverseLeftGallicArc>&,
                       TopOrderVisitor<ReverseLeftGallicArc>*,
                       AnyArcFilter<ReverseLeftGallicArc>, bool);

NLP_FST_AUTO_QUEUE_INSTANCES(, StdArc, AnyArcFilter<StdArc>)
NLP_FST_AUTO_QUEUE_INSTANCES(, StdArc, EpsilonArcFilter<StdArc>)
NLP_FST_AUTO_QUEUE_INSTANCES(, StdReverseArc, AnyArcFilter<StdReverseArc>)
NLP_FST_AUTO_QUEUE_INSTANCES(, ReverseLeftGallicArc,
                             AnyArcFilter<ReverseLeftGallicArc>)

AutoQueue::~AutoQueue() {
  queue_.reset();
  for (QueueBase* queue : queues_) delete queue;
}

}  // namespace nlp_fst
