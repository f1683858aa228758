// Template bodies of auto_queue.h.

#ifndef NLP_FST_LIB_AUTO_QUEUE_INL_H_
#define NLP_FST_LIB_AUTO_QUEUE_INL_H_

#include <cstdint>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/auto_queue.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/queue-inl.h"
#include "nlp/fst/lib/scc_visitor.h"
#include "nlp/fst/lib/top_order_visitor.h"

namespace nlp_fst {

// The choice reads only stored properties first, and runs a depth-first search only when an
// acyclic claim needs checking or the component analysis is required.
template <class Arc, class ArcFilter>
AutoQueue::AutoQueue(const Fst<Arc>& fst,
                     const std::vector<typename Arc::Weight>* distance,
                     ArcFilter filter)
    : QueueBase(kAutoQueue) {
  using Weight = typename Arc::Weight;
  // test is false, so bits the FST has not stored read as unset and nothing is computed here.
  const uint64_t props =
      fst.Properties(kUnweighted | kCyclic | kAcyclic | kTopSorted, false);
  // A top-sorted FST can be processed in plain state-id order; with no start state any queue will
  // do.
  if ((props & kTopSorted) || fst.Start() == kNoStateId) {
    queue_.reset(new StateOrderQueue());
    VLOG(2) << "AutoQueue: using state-order discipline";
    return;
  }
  if (props & kAcyclic) {
    // A damaged header can claim "acyclic" for a cyclic FST: check the
    // order before trusting it, and analyse the components when it fails.
    std::vector<StateId> order;
    // The visitor sets acyclic to false when it finds a back edge, and then order is not used.
    bool acyclic = false;
    TopOrderVisitor<Arc> visitor(&order, &acyclic);
    DfsVisit(fst, &visitor, filter);
    if (acyclic) {
      queue_.reset(new TopOrderQueue(order));
      VLOG(2) << "AutoQueue: using top-order discipline";
      return;
    }
    // Falls through to the component analysis below, skipping the unweighted check.
    LOG(WARNING) << "AutoQueue: stored acyclic property is wrong; "
                 << "analysing components";
  } else if (props & kUnweighted) {
    queue_.reset(new LifoQueue());
    VLOG(2) << "AutoQueue: using LIFO discipline";
    return;
  }
  // A less comparator is passed only when the weights have a natural order and there is a distance
  // vector to compare; otherwise it is null and no component can get a shortest-first queue.
  if constexpr (HasNaturalOrder<Weight>::value) {
    const NaturalLess<Weight> less;
    ChooseComponentQueues(fst, filter, distance != nullptr ? &less : nullptr,
                          distance);
  } else {
    ChooseComponentQueues(fst, filter,
                          static_cast<const NaturalLess<Weight>*>(nullptr),
                          distance);
  }
}

template <class Arc, class ArcFilter, class Less>
void AutoQueue::ChooseComponentQueues(
    const Fst<Arc>& fst, ArcFilter filter, const Less* less,
    const std::vector<typename Arc::Weight>* distance) {
  using Weight = typename Arc::Weight;
  // Receives the properties the visitor computes; they are not used here.
  uint64_t scratch = 0;
  SccVisitor<Arc> visitor(&scc_, nullptr, nullptr, &scratch);
  DfsVisit(fst, &visitor, filter);
  StateId nscc = 0;
  // The number of components is the largest component id plus one, so an empty scc_ gives 0.
  for (const StateId c : scc_) nscc = c >= nscc ? c + 1 : nscc;
  std::vector<QueueType> types(nscc, kTrivialQueue);
  bool all_trivial = true;
  bool unweighted = true;
  for (StateIterator<Fst<Arc>> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    for (ArcIterator<Fst<Arc>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      if (!filter(arc)) continue;
      const StateId c = scc_[s];
      // Only arcs that stay inside their component decide that component's queue.
      if (scc_[arc.nextstate] == c) {
        all_trivial = false;
        QueueType& type = types[c];
        // Without an order, or for a weight below One (a negative weight in the tropical
        // semiring), the component gets FIFO; later arcs never change FIFO, because the next
        // branch changes only trivial or LIFO.
        if (less == nullptr || (*less)(arc.weight, Weight::One())) {
          type = kFifoQueue;
        } else if (type == kTrivialQueue || type == kLifoQueue) {
          // Zero or One keeps LIFO; any other weight moves the component to shortest first, which
          // then stays.
          type = (arc.weight == Weight::Zero() || arc.weight == Weight::One())
                     ? kLifoQueue
                     : kShortestFirstQueue;
        }
      }
      // Every admitted arc counts here, inside a component or not; arcs the filter rejects were
      // skipped above.
      if (arc.weight != Weight::Zero() && arc.weight != Weight::One()) {
        unweighted = false;
      }
    }
  }
  if (unweighted) {
    queue_.reset(new LifoQueue());
    VLOG(2) << "AutoQueue: using LIFO discipline";
    return;
  }
  // With no inner arcs each component holds one state, and the component ids give a topological
  // order of the states.
  if (all_trivial) {
    queue_.reset(new TopOrderQueue(scc_));
    VLOG(2) << "AutoQueue: using top-order discipline";
    return;
  }
  VLOG(2) << "AutoQueue: using SCC meta-discipline";
  // Trivial components keep a null entry here.
  queues_.assign(nscc, nullptr);
  for (StateId c = 0; c < nscc; ++c) {
    switch (types[c]) {
      case kShortestFirstQueue:
        if constexpr (HasNaturalOrder<Weight>::value) {
          using Compare = StateWeightCompare<StateId, NaturalLess<Weight>>;
          // The comparator reads the current values of *distance at every comparison, so the
          // vector must outlive this queue.
          queues_[c] =
              new ShortestFirstQueue<Compare, false>(Compare(*distance, *less));
          VLOG(3) << "AutoQueue: SCC #" << c
                  << ": using shortest-first discipline";
        }
        break;
      case kLifoQueue:
        queues_[c] = new LifoQueue();
        VLOG(3) << "AutoQueue: SCC #" << c << ": using LIFO disciplle";
        break;
      case kTrivialQueue:
        VLOG(3) << "AutoQueue: SCC #" << c << ": using trivial discipline";
        break;
      default:
        queues_[c] = new FifoQueue();
        VLOG(3) << "AutoQueue: SCC #" << c << ": using FIFO disciplle";
        break;
    }
  }
  // The component queues stay owned by this object and are deleted in its destructor, not by the
  // SccQueue.
  queue_.reset(new SccQueue(queues_, scc_));
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_AUTO_QUEUE_INL_H_
