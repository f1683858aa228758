// The state queues that are not templates, and the shortest-first queues
// over tropical distances.

#include "nlp/fst/lib/queue.h"

#include "nlp/fst/lib/queue-inl.h"

namespace nlp_fst {

// These match the extern template declarations in queue.h, so their members are compiled once here
// rather than in each including unit.
template class ShortestFirstQueue<
    StateWeightCompare<int32_t, NaturalLess<TropicalWeight>>, false>;
template class ShortestFirstQueue<
    StateWeightCompare<int32_t, NaturalLess<TropicalWeight>>, true>;
template class NaturalShortestFirstQueue<TropicalWeight>;

namespace {

// Widens [*front, *back] to include p; an empty range becomes [p, p].
void Widen(int32_t p, int32_t* front, int32_t* back) {
  // front > back marks an empty range, as after construction or Clear with [0, -1]; e.g. Widen(5)
  // gives [5, 5], then Widen(2) gives [2, 5].
  if (*front > *back) {
    *front = *back = p;
  } else if (p > *back) {
    *back = p;
  } else if (p < *front) {
    *front = p;
  }
}

}  // namespace

TopOrderQueue::TopOrderQueue(const std::vector<StateId>& order)
    : QueueBase(kTopOrderQueue),
      order_(order),
      state_(order.size(), kNoStateId) {}

void TopOrderQueue::Enqueue_(StateId s) {
  // Without an order (a cyclic FST) there is nowhere to put s.
  if (s < 0 || static_cast<size_t>(s) >= order_.size()) return;
  const StateId p = order_[s];
  Widen(p, &front_, &back_);
  state_[p] = s;
}

void TopOrderQueue::Dequeue_() {
  // Head_ returned state_[front_], so that is the state removed; the scan then moves front_ to the
  // next occupied position, or past back_, which is how the queue becomes empty.
  state_[front_] = kNoStateId;
  while (front_ <= back_ && state_[front_] == kNoStateId) ++front_;
}

void TopOrderQueue::Clear_() {
  // Only positions in [front_, back_] can be occupied, so resetting that span restores state_
  // without touching the rest.
  for (StateId p = front_; p <= back_; ++p) state_[p] = kNoStateId;
  front_ = 0;
  back_ = -1;
}

void StateOrderQueue::Enqueue_(StateId s) {
  Widen(s, &front_, &back_);
  // enqueued_ grows on demand; a state enqueued twice sets the same flag and comes out once.
  if (static_cast<size_t>(s) >= enqueued_.size()) enqueued_.resize(s + 1);
  enqueued_[s] = true;
}

void StateOrderQueue::Dequeue_() {
  enqueued_[front_] = false;
  while (front_ <= back_ && !enqueued_[front_]) ++front_;
}

void StateOrderQueue::Clear_() {
  for (StateId s = front_; s <= back_; ++s) enqueued_[s] = false;
  front_ = 0;
  back_ = -1;
}

// A component with its own queue asks that queue; a trivial one is empty when its slot was never
// created or holds kNoStateId.
bool SccQueue::ComponentEmpty(StateId c) const {
  if (queues_[c] != nullptr) return queues_[c]->Empty();
  return static_cast<size_t>(c) >= trivial_.size() || trivial_[c] == kNoStateId;
}

// Dequeue_ never moves front_ past a drained component, so Head_ does it here before reading the
// lowest non-empty one.
SccQueue::StateId SccQueue::Head_() const {
  while (front_ <= back_ && ComponentEmpty(front_)) ++front_;
  if (queues_[front_] != nullptr) return queues_[front_]->Head();
  return trivial_[front_];
}

void SccQueue::Enqueue_(StateId s) {
  const StateId c = scc_[s];
  Widen(c, &front_, &back_);
  if (queues_[c] != nullptr) {
    queues_[c]->Enqueue(s);
  } else {
    if (static_cast<size_t>(c) >= trivial_.size()) {
      trivial_.resize(c + 1, kNoStateId);
    }
    // A second state enqueued into a trivial component overwrites the first.
    trivial_[c] = s;
  }
}

void SccQueue::Dequeue_() {
  if (queues_[front_] != nullptr) {
    queues_[front_]->Dequeue();
  } else if (static_cast<size_t>(front_) < trivial_.size()) {
    trivial_[front_] = kNoStateId;
  }
}

void SccQueue::Update_(StateId s) {
  if (queues_[scc_[s]] != nullptr) queues_[scc_[s]]->Update(s);
}

bool SccQueue::Empty_() const {
  // A span of several components counts as non-empty without checking them; Head_ skips the
  // drained ones.
  if (front_ < back_) return false;
  if (front_ > back_) return true;
  return ComponentEmpty(front_);
}

void SccQueue::Clear_() {
  for (StateId c = front_; c <= back_; ++c) {
    if (queues_[c] != nullptr) {
      queues_[c]->Clear();
    } else if (static_cast<size_t>(c) < trivial_.size()) {
      trivial_[c] = kNoStateId;
    }
  }
  front_ = 0;
  back_ = -1;
}

}  // namespace nlp_fst
