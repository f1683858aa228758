// Template bodies of shortest_distance.h.

#ifndef NLP_FST_LIB_SHORTEST_DISTANCE_INL_H_
#define NLP_FST_LIB_SHORTEST_DISTANCE_INL_H_

#include <cstdint>
#include <type_traits>
#include <vector>

#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/reverse.h"
#include "nlp/fst/lib/reverse_arc.h"
#include "nlp/fst/lib/shortest_distance.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace internal {

// Whether W says it is a path semiring (Plus picks one of its arguments):
// only then may a run stop at the first final state it dequeues.
template <class W, class = void>
struct HasPathProperty : std::false_type {};
template <class W>
struct HasPathProperty<W, std::void_t<decltype(W::Properties())>>
    : std::integral_constant<bool, (W::Properties() & kPath) != 0> {};

// The working data of shortest-distance runs. With retain, the distances of
// one run are kept for the next (epsilon removal runs once per state): every
// entry carries the number of the run that last reset it and is reset
// lazily when a later run touches it, so a run costs what it reaches.
template <class Arc, class Queue, class ArcFilter>
class ShortestDistanceState {
 public:
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Options = ShortestDistanceOptions<Arc, Queue, ArcFilter>;

  ShortestDistanceState(const Fst<Arc>& fst, std::vector<Weight>* distance,
                        const Options& opts, bool retain)
      : fst_(fst), distance_(distance), opts_(opts), retain_(retain) {
    distance_->clear();
  }

  // One run from source (kNoStateId: the start state).
  void ShortestDistance(StateId source);

  bool Error() const { return error_; }

  // The distance of s found by the last run; Zero for a state that run did
  // not touch (an entry left from an earlier run included).
  Weight Distance(StateId s) const {
    if (static_cast<size_t>(s) >= distance_->size()) return Weight::Zero();
    if (retain_ && run_of_[s] != run_ - 1) return Weight::Zero();
    return (*distance_)[s];
  }

 private:
  // Makes the vectors cover s and resets a stale entry of s.
  void Cover(StateId s);

  const Fst<Arc>& fst_;
  std::vector<Weight>* distance_;
  const Options& opts_;
  const bool retain_;
  bool error_ = false;
  std::vector<Weight> rdistance_;  // Not yet propagated part of distance.
  std::vector<bool> enqueued_;
  std::vector<uint32_t> nenqueued_;  // Enqueues of each state in this run.
  std::vector<StateId> run_of_;      // Run that last reset the entry.
  StateId run_ = 0;
};

template <class Arc, class Queue, class ArcFilter>
void ShortestDistanceState<Arc, Queue, ArcFilter>::Cover(StateId s) {
  while (distance_->size() <= static_cast<size_t>(s)) {
    distance_->push_back(Weight::Zero());
    rdistance_.push_back(Weight::Zero());
    enqueued_.push_back(false);
    nenqueued_.push_back(0);
    run_of_.push_back(run_);
  }
  if (retain_ && run_of_[s] != run_) {
    (*distance_)[s] = Weight::Zero();
    rdistance_[s] = Weight::Zero();
    enqueued_[s] = false;
    nenqueued_[s] = 0;
    run_of_[s] = run_;
  }
}

template <class Arc, class Queue, class ArcFilter>
void ShortestDistanceState<Arc, Queue, ArcFilter>::ShortestDistance(
    StateId source) {
  if (fst_.Start() == kNoStateId) {
    if (fst_.Properties(kError, false)) error_ = true;
    return;
  }
  if constexpr (!HasPathProperty<Weight>::value) {
    if (opts_.first_path) {
      FSTERROR() << "ShortestDistance: first_path option disallowed when "
                 << "Weight does not have the path property: "
                 << Weight::Type();
      error_ = true;
      return;
    }
  }
  Queue* queue = opts_.state_queue;
  queue->Clear();
  if (!retain_) {
    distance_->clear();
    rdistance_.clear();
    enqueued_.clear();
    nenqueued_.clear();
    run_of_.clear();
  }
  if (source == kNoStateId) source = fst_.Start();
  Cover(source);
  (*distance_)[source] = Weight::One();
  rdistance_[source] = Weight::One();
  enqueued_[source] = true;
  nenqueued_[source] = 1;
  queue->Enqueue(source);
  while (!queue->Empty()) {
    const StateId s = queue->Head();
    queue->Dequeue();
    Cover(s);
    if (opts_.first_path && fst_.Final(s) != Weight::Zero()) break;
    enqueued_[s] = false;
    const Weight r = rdistance_[s];
    rdistance_[s] = Weight::Zero();
    for (ArcIterator<Fst<Arc>> aiter(fst_, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      if (!opts_.arc_filter(arc)) continue;
      const StateId n = arc.nextstate;
      Cover(n);
      const Weight w = Times(r, arc.weight);
      Weight& nd = (*distance_)[n];
      if (NearlyEqual(nd, Plus(nd, w), opts_.delta)) continue;
      nd = Plus(nd, w);
      Weight& nr = rdistance_[n];
      nr = Plus(nr, w);
      if (!nd.Member() || !nr.Member()) {
        error_ = true;
        break;
      }
      if (!enqueued_[n]) {
        // Without a cycle of negative weight, a state is enqueued at most
        // once per pass of a FIFO discipline, and there are no more passes
        // than states; past that bound the distances keep falling.
        if (++nenqueued_[n] > 2 * distance_->size() + 2) {
          error_ = true;
          break;
        }
        queue->Enqueue(n);
        enqueued_[n] = true;
      } else {
        queue->Update(n);
      }
    }
    if (error_) break;
  }
  if (fst_.Properties(kError, false)) error_ = true;
  ++run_;
}

}  // namespace internal

template <class Arc, class Queue, class ArcFilter>
void ShortestDistance(
    const Fst<Arc>& fst, std::vector<typename Arc::Weight>* distance,
    const ShortestDistanceOptions<Arc, Queue, ArcFilter>& opts) {
  internal::ShortestDistanceState<Arc, Queue, ArcFilter> state(fst, distance,
                                                               opts, false);
  state.ShortestDistance(opts.source);
  if (state.Error()) distance->assign(1, Arc::Weight::NoWeight());
}

namespace internal {

template <class Arc>
void ReverseShortestDistance(const Fst<Arc>& fst,
                             std::vector<typename Arc::Weight>* distance,
                             float delta) {
  using Weight = typename Arc::Weight;
  using RevArc = ReverseArc<Arc>;
  using RevWeight = typename RevArc::Weight;
  VectorFst<RevArc> rfst;
  Reverse(fst, &rfst);
  std::vector<RevWeight> rdistance;
  AutoQueue queue(rfst, &rdistance, AnyArcFilter<RevArc>());
  const ShortestDistanceOptions<RevArc, AutoQueue, AnyArcFilter<RevArc>> opts(
      &queue, AnyArcFilter<RevArc>(), kNoStateId, delta);
  ShortestDistance(rfst, &rdistance, opts);
  distance->clear();
  if (rdistance.size() == 1 && !rdistance[0].Member()) {
    distance->assign(1, Weight::NoWeight());
    return;
  }
  if (rdistance.size() < 2) return;
  distance->reserve(rdistance.size() - 1);
  for (size_t s = 1; s < rdistance.size(); ++s) {
    distance->push_back(rdistance[s].Reverse());
  }
}

}  // namespace internal

template <class Arc>
void ShortestDistance(const Fst<Arc>& fst,
                      std::vector<typename Arc::Weight>* distance, bool reverse,
                      float delta) {
  if (!reverse) {
    AutoQueue queue(fst, distance, AnyArcFilter<Arc>());
    const ShortestDistanceOptions<Arc, AutoQueue, AnyArcFilter<Arc>> opts(
        &queue, AnyArcFilter<Arc>(), kNoStateId, delta);
    ShortestDistance(fst, distance, opts);
    return;
  }
  internal::ReverseShortestDistance(fst, distance, delta);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHORTEST_DISTANCE_INL_H_
