// The queue that the relaxation algorithms build over an FST: it inspects
// the FST once, when built, and picks one discipline for the whole FST or
// one per strongly connected component.
//
//   std::vector<TropicalWeight> distance;
//   AutoQueue queue(fst, &distance, AnyArcFilter<StdArc>());
//
// Stored properties decide first, without computing any: "top sorted" or no
// start state gives the state-order queue, "acyclic" the topological-order
// queue, "unweighted" the LIFO queue. Otherwise the components of the arcs
// that the filter admits are found; if every weight is Zero or One the LIFO
// queue serves, if no admitted arc lies inside a component the components'
// topological order does, and else each component gets its own queue:
// shortest first when its inner arcs are weighted (and there is a distance
// vector under a natural order), LIFO when they are all One or Zero, FIFO
// when one is negative or nothing orders the weights.
//
// The distance vector, when given, must outlive the queue; its current
// values are read at every comparison.

#ifndef NLP_FST_LIB_AUTO_QUEUE_H_
#define NLP_FST_LIB_AUTO_QUEUE_H_

#include <memory>
#include <type_traits>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/queue.h"
#include "nlp/fst/lib/top_order_visitor.h"
#include "nlp/fst/lib/weight.h"

namespace nlp_fst {

// Whether W has a natural order: an idempotent path semiring, which says so
// through its Properties().
template <class W, class = void>
struct HasNaturalOrder : std::false_type {};
template <class W>
struct HasNaturalOrder<W, std::void_t<decltype(W::Properties())>>
    : std::integral_constant<bool, (W::Properties() & (kIdempotent | kPath)) ==
                                       (kIdempotent | kPath)> {};

class AutoQueue : public QueueBase {
 public:
  // distance may be null.
  template <class Arc, class ArcFilter>
  AutoQueue(const Fst<Arc>& fst,
            const std::vector<typename Arc::Weight>* distance,
            ArcFilter filter);
  ~AutoQueue() override;

  // The chosen queue; for tests and diagnostics.
  const QueueBase* Chosen() const { return queue_.get(); }
  // The queue of component c under the component discipline, or null.
  const QueueBase* ComponentQueue(StateId c) const {
    return static_cast<size_t>(c) < queues_.size() ? queues_[c] : nullptr;
  }
  // The component of each state under the component discipline.
  const std::vector<StateId>& Components() const { return scc_; }

 private:
  StateId Head_() const override { return queue_->Head(); }
  void Enqueue_(StateId s) override { queue_->Enqueue(s); }
  void Dequeue_() override { queue_->Dequeue(); }
  void Update_(StateId s) override { queue_->Update(s); }
  bool Empty_() const override { return queue_->Empty(); }
  void Clear_() override { queue_->Clear(); }

  // Picks a queue per component from the arcs that filter admits; less
  // orders the weights of *distance, or is null.
  template <class Arc, class ArcFilter, class Less>
  void ChooseComponentQueues(const Fst<Arc>& fst, ArcFilter filter,
                             const Less* less,
                             const std::vector<typename Arc::Weight>* distance);

  std::unique_ptr<QueueBase> queue_;
  std::vector<QueueBase*> queues_;  // Owned; null for a trivial component.
  std::vector<StateId> scc_;
};

// Instantiated once, in auto_queue.cc.
#define NLP_FST_AUTO_QUEUE_INSTANCES(PREFIX, A, F)               \
  PREFIX template AutoQueue::AutoQueue(                          \
      const Fst<A>&, const std::vector<typename A::Weight>*, F); \
  PREFIX template TopOrderQueue::TopOrderQueue(const Fst<A>&, F);
NLP_FST_AUTO_QUEUE_INSTANCES(extern, StdArc, AnyArcFilter<StdArc>)
NLP_FST_AUTO_QUEUE_INSTANCES(extern, StdArc, EpsilonArcFilter<StdArc>)
NLP_FST_AUTO_QUEUE_INSTANCES(extern, StdReverseArc, AnyArcFilter<StdReverseArc>)
NLP_FST_AUTO_QUEUE_INSTANCES(extern, ReverseLeftGallicArc,
                             AnyArcFilter<ReverseLeftGallicArc>)
extern template class TopOrderVisitor<ReverseLeftGallicArc>;
extern template void DfsVisit(const Fst<ReverseLeftGallicArc>&,
                              TopOrderVisitor<ReverseLeftGallicArc>*,
                              AnyArcFilter<ReverseLeftGallicArc>, bool);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_AUTO_QUEUE_H_
