// Queues of state ids that drive the relaxation algorithms (shortest
// distance, epsilon closures, shortest path, weight pushing). All share
// QueueBase and differ in the order in which they hand states back:
//
//   FifoQueue          first in, first out
//   LifoQueue          last in, first out
//   ShortestFirstQueue the state with the least weight in a caller's vector
//   TopOrderQueue      the state earliest in a topological order
//   StateOrderQueue    the lowest state id
//   SccQueue           per strongly connected component, in component order
//   AutoQueue          (auto_queue.h) picks one of the above for an FST
//
// Head and Dequeue need a non-empty queue, and Dequeue removes the state
// that the last Head returned, so callers call Head first. Update(s) tells
// the queue that the weight of the queued state s has decreased.

#ifndef NLP_FST_LIB_QUEUE_H_
#define NLP_FST_LIB_QUEUE_H_

#include <cstdint>
#include <deque>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/float_weight.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/heap.h"
#include "nlp/fst/lib/state_weight_compare.h"

namespace nlp_fst {

// The disciplines, as the type tag of a queue. kTrivialQueue is no queue
// object: a per-component choice for a component that needs none.
enum QueueType : int32_t {
  kTrivialQueue = 0,
  kFifoQueue = 1,
  kLifoQueue = 2,
  kShortestFirstQueue = 3,
  kTopOrderQueue = 4,
  kStateOrderQueue = 5,
  kSccQueue = 6,
  kAutoQueue = 7,
};

class QueueBase {
 public:
  using StateId = int32_t;

  virtual ~QueueBase() = default;

  QueueBase(const QueueBase&) = delete;
  QueueBase& operator=(const QueueBase&) = delete;

  StateId Head() const { return Head_(); }
  void Enqueue(StateId s) { Enqueue_(s); }
  void Dequeue() { Dequeue_(); }
  void Update(StateId s) { Update_(s); }
  bool Empty() const { return Empty_(); }
  void Clear() { Clear_(); }

  QueueType Type() const { return type_; }
  bool Error() const { return error_; }
  void SetError(bool error) { error_ = error; }

 protected:
  explicit QueueBase(QueueType type) : type_(type) {}

 private:
  virtual StateId Head_() const = 0;
  virtual void Enqueue_(StateId s) = 0;
  virtual void Dequeue_() = 0;
  virtual void Update_(StateId s) = 0;
  virtual bool Empty_() const = 0;
  virtual void Clear_() = 0;

  QueueType type_;
  bool error_ = false;
};

// The FIFO and LIFO queues: states in a double-ended queue, inserted at the
// front and taken from the back (FIFO) or the front (LIFO).
template <QueueType type>
class DequeQueue : public QueueBase {
 public:
  DequeQueue() : QueueBase(type) {}

 private:
  static constexpr bool kFifo = type == kFifoQueue;

  StateId Head_() const override {
    return kFifo ? queue_.back() : queue_.front();
  }
  void Enqueue_(StateId s) override { queue_.push_front(s); }
  void Dequeue_() override {
    if (kFifo) {
      queue_.pop_back();
    } else {
      queue_.pop_front();
    }
  }
  void Update_(StateId s) override { (void)s; }
  bool Empty_() const override { return queue_.empty(); }
  void Clear_() override { queue_.clear(); }

  std::deque<StateId> queue_;
};

using FifoQueue = DequeQueue<kFifoQueue>;
using LifoQueue = DequeQueue<kLifoQueue>;

// Hands out the state that compare orders first. With update, a state whose
// weight decreased is moved in the heap by its key (and Update of a state
// not in the queue enqueues it); without, Update does nothing and the state
// stays where it was inserted.
template <class Compare, bool update>
class ShortestFirstQueue : public QueueBase {
 public:
  static constexpr int kNoKey = -1;

  explicit ShortestFirstQueue(const Compare& compare)
      : QueueBase(kShortestFirstQueue), heap_(compare) {}

 private:
  StateId Head_() const override { return heap_.Top(); }
  void Enqueue_(StateId s) override;
  void Dequeue_() override;
  void Update_(StateId s) override;
  bool Empty_() const override { return heap_.Empty(); }
  void Clear_() override {
    heap_.Clear();
    if (update) key_.clear();
  }

  Heap<StateId, Compare, false> heap_;
  std::vector<int> key_;  // Heap key per state, or kNoKey; with update only.
};

template <class Compare, bool update>
void ShortestFirstQueue<Compare, update>::Enqueue_(StateId s) {
  if (update) {
    if (static_cast<size_t>(s) >= key_.size()) key_.resize(s + 1, kNoKey);
    key_[s] = heap_.Insert(s);
  } else {
    heap_.Insert(s);
  }
}

template <class Compare, bool update>
void ShortestFirstQueue<Compare, update>::Dequeue_() {
  if (update) {
    key_[heap_.Pop()] = kNoKey;
  } else {
    heap_.Pop();
  }
}

template <class Compare, bool update>
void ShortestFirstQueue<Compare, update>::Update_(StateId s) {
  if (!update) return;
  if (static_cast<size_t>(s) >= key_.size() || key_[s] == kNoKey) {
    Enqueue_(s);
  } else {
    heap_.Update(key_[s], s);
  }
}

// The shortest-first queue over a vector of weights under their natural
// order, with update: the G2P decoder's single-best search drives it.
template <class W>
class NaturalShortestFirstQueue
    : public ShortestFirstQueue<StateWeightCompare<int32_t, NaturalLess<W>>,
                                true> {
 public:
  using Compare = StateWeightCompare<int32_t, NaturalLess<W>>;

  explicit NaturalShortestFirstQueue(const std::vector<W>& distance)
      : ShortestFirstQueue<Compare, true>(Compare(distance, NaturalLess<W>())) {
  }
};

// Hands out the queued state earliest in a topological order. Built from an
// FST, it computes the order itself; on a cycle it reports an error, sets
// its error flag and then ignores the states enqueued.
class TopOrderQueue : public QueueBase {
 public:
  // order[s] is the position of state s.
  explicit TopOrderQueue(const std::vector<StateId>& order);
  // The order of fst's arcs that filter admits.
  template <class Arc, class ArcFilter>
  TopOrderQueue(const Fst<Arc>& fst, ArcFilter filter);

 private:
  StateId Head_() const override { return state_[front_]; }
  void Enqueue_(StateId s) override;
  void Dequeue_() override;
  void Update_(StateId s) override { (void)s; }
  bool Empty_() const override { return front_ > back_; }
  void Clear_() override;

  StateId front_ = 0;
  StateId back_ = -1;
  std::vector<StateId> order_;  // Position of each state.
  std::vector<StateId> state_;  // State at each position, or kNoStateId.
};

// Hands out the queued state with the lowest id: the order of a
// topologically sorted FST.
class StateOrderQueue : public QueueBase {
 public:
  StateOrderQueue() : QueueBase(kStateOrderQueue) {}

 private:
  StateId Head_() const override { return front_; }
  void Enqueue_(StateId s) override;
  void Dequeue_() override;
  void Update_(StateId s) override { (void)s; }
  bool Empty_() const override { return front_ > back_; }
  void Clear_() override;

  StateId front_ = 0;
  StateId back_ = -1;
  std::vector<bool> enqueued_;
};

// Queues states per strongly connected component: all states of the
// lowest-numbered non-empty component come out first, each component in its
// own queue's order. A null queue marks a trivial component, which holds at
// most one state in a slot. Both vectors are the caller's and must outlive
// the queue.
class SccQueue : public QueueBase {
 public:
  SccQueue(const std::vector<QueueBase*>& queues,
           const std::vector<StateId>& scc)
      : QueueBase(kSccQueue), queues_(queues), scc_(scc) {}

 private:
  StateId Head_() const override;
  void Enqueue_(StateId s) override;
  void Dequeue_() override;
  void Update_(StateId s) override;
  bool Empty_() const override;
  void Clear_() override;

  // Whether component c holds no state.
  bool ComponentEmpty(StateId c) const;

  const std::vector<QueueBase*>& queues_;
  const std::vector<StateId>& scc_;
  // Head_ skips empty components; the positions move under a const Head.
  mutable StateId front_ = 0;
  StateId back_ = -1;
  std::vector<StateId> trivial_;  // The state in each trivial component.
};

// Instantiated once, in queue.cc.
extern template class ShortestFirstQueue<
    StateWeightCompare<int32_t, NaturalLess<TropicalWeight>>, false>;
extern template class ShortestFirstQueue<
    StateWeightCompare<int32_t, NaturalLess<TropicalWeight>>, true>;
extern template class NaturalShortestFirstQueue<TropicalWeight>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_QUEUE_H_
