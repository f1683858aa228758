// Template bodies of shortest_path.h.

#ifndef NLP_FST_LIB_SHORTEST_PATH_INL_H_
#define NLP_FST_LIB_SHORTEST_PATH_INL_H_

#include <cstdint>
#include <vector>

#include "nlp/fst/lib/auto_queue.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/shortest_path.h"

namespace nlp_fst {
namespace internal {

// The search of ShortestPath: false when the output is to be left empty
// with the "error" property; otherwise *final_state is the best final state
// (kNoStateId for none) and parent / parent_arc lead back to the start.
template <class Arc, class Queue>
bool SingleShortestPathSearch(const Fst<Arc>& ifst,
                              std::vector<typename Arc::Weight>* distance,
                              Queue* queue, bool first_path,
                              std::vector<typename Arc::StateId>* parent,
                              std::vector<Arc>* parent_arc,
                              typename Arc::StateId* final_state) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  // Marks the states now waiting in the queue, so a state whose distance drops while it waits is
  // repositioned with Update instead of being enqueued twice.
  std::vector<bool> enqueued;
  // Grows distance, parent, parent_arc and enqueued together until index s exists, keeping all
  // four the same length; a new state starts unreached, with distance Zero and no parent.
  auto cover = [&](StateId s) {
    while (distance->size() <= static_cast<size_t>(s)) {
      distance->push_back(Weight::Zero());
      parent->push_back(kNoStateId);
      parent_arc->push_back(
          Arc(kNoLabel, kNoLabel, Weight::Zero(), kNoStateId));
      enqueued.push_back(false);
    }
  };
  // Plus of d ⊗ final weight over the final states dequeued so far, starting from Zero; only a
  // strict improvement moves *final_state.
  Weight best = Weight::Zero();
  *final_state = kNoStateId;
  // Clears the caller's vector and queue so nothing from an earlier search survives; cover then
  // refills distance with Zero up to each state touched.
  distance->clear();
  queue->Clear();
  const StateId start = ifst.Start();
  cover(start);
  (*distance)[start] = Weight::One();
  // The queue orders states by the entries of *distance, so it must have been built over this same
  // vector, and each entry is set before its state is enqueued or updated.
  queue->Enqueue(start);
  enqueued[start] = true;
  while (!queue->Empty()) {
    const StateId s = queue->Head();
    queue->Dequeue();
    // Clearing the mark lets a later improvement to s put it back in the queue.
    enqueued[s] = false;
    const Weight d = (*distance)[s];
    const Weight final_weight = ifst.Final(s);
    if (final_weight != Weight::Zero()) {
      const Weight f = Times(d, final_weight);
      // A final weight that leaves best unchanged does not win: with tropical best 2 and f 2, Plus
      // gives 2, so the final state dequeued first is kept.
      if (best != Plus(best, f)) {
        best = Plus(best, f);
        *final_state = s;
      }
      // A best that is not a member of the semiring, as from a -inf final weight, ends the search
      // with an error.
      if (!best.Member()) return false;
      // With first_path the search stops at the first final state it dequeues, keeping the best it
      // holds at that moment, and relaxes none of that state's arcs.
      if (first_path) break;
    }
    for (ArcIterator<Fst<Arc>> aiter(ifst, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      const StateId t = arc.nextstate;
      cover(t);
      const Weight w = Times(d, arc.weight);
      Weight& dt = (*distance)[t];
      // An arc that does not improve t is skipped, so t keeps the parent of the first arc that
      // reached its distance; among equal-weight paths the one found first wins.
      if (dt == Plus(dt, w)) continue;
      dt = Plus(dt, w);
      // A NaN arc weight, for one, makes dt a non-member and fails the search before the
      // back-pointers are set.
      if (!dt.Member()) return false;
      (*parent)[t] = s;
      (*parent_arc)[t] = arc;
      // t's key has just dropped: a new state is enqueued, one already waiting is re-sorted.
      if (!enqueued[t]) {
        queue->Enqueue(t);
        enqueued[t] = true;
      } else {
        queue->Update(t);
      }
    }
  }
  // True also when no final state was reached; *final_state then stays kNoStateId and the output
  // stays empty.
  return true;
}

}  // namespace internal

// Empties ofst, checks the arguments, runs the search and writes the back-pointer chain from the
// best final state as a linear FST; unique is not used, since a single path has nothing to
// deduplicate.
template <class Arc, class Queue>
void ShortestPath(const Fst<Arc>& ifst, MutableFst<Arc>* ofst,
                  std::vector<typename Arc::Weight>* distance, Queue* queue,
                  unsigned n, bool unique, bool first_path,
                  typename Arc::Weight weight_threshold,
                  typename Arc::StateId state_threshold) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  (void)unique;  // One path is always unique.
  // Emptied first, so every early return below leaves an FST with no states but the input's symbol
  // tables.
  ofst->DeleteStates();
  ofst->SetInputSymbols(ifst.InputSymbols());
  ofst->SetOutputSymbols(ifst.OutputSymbols());
  // No start state means no path: an empty result, with the error bit only when the input carries
  // it.
  if (ifst.Start() == kNoStateId) {
    if (ifst.Properties(kError, false)) ofst->SetProperties(kError, kError);
    return;
  }
  if (n != 1) {
    FSTERROR() << "SingleShortestPath: for nshortest > 1, use ShortestPath"
               << " instead";
    ofst->SetProperties(kError, kError);
    return;
  }
  // Only the defaults are accepted, Zero and kNoStateId; a tropical threshold of inf counts as
  // Zero.
  if (weight_threshold != Weight::Zero() || state_threshold != kNoStateId) {
    FSTERROR() << "SingleShortestPath: weight and state thresholds not "
                  "applicable";
    ofst->SetProperties(kError, kError);
    return;
  }
  std::vector<StateId> parent;
  std::vector<Arc> parent_arc;
  StateId final_state = kNoStateId;
  // A failed search leaves ofst as emptied above and marks it with the error bit.
  if (!internal::SingleShortestPathSearch(ifst, distance, queue, first_path,
                                          &parent, &parent_arc, &final_state)) {
    ofst->SetProperties(kError, kError);
    return;
  }
  // The chain, from the final state back to the start.
  StateId prev = kNoStateId;
  StateId prev_out = kNoStateId;
  // Walks parent from the best final state to the start, whose parent is kNoStateId, adding one
  // output state per step, so the final state gets 0 and the start the last number; with no final
  // state nothing is added. For input path 0→1→3 with 3 final: output 0 takes 3's final weight,
  // output 1 holds arc 1→3 aimed at 0, output 2 holds arc 0→1 aimed at 1.
  for (StateId x = final_state; x != kNoStateId; x = parent[x]) {
    const StateId o = ofst->AddState();
    if (prev == kNoStateId) {
      ofst->SetFinal(o, ifst.Final(x));
    } else {
      // parent_arc[prev] is the input arc from x into the state of the previous step; its labels
      // and weight are copied, and only its next state is renumbered to that step's output state.
      Arc arc = parent_arc[prev];
      arc.nextstate = prev_out;
      ofst->AddArc(o, arc);
    }
    prev = x;
    prev_out = o;
  }
  // prev_out is the state added last; it stays kNoStateId when nothing was added, leaving the
  // result without a start.
  ofst->SetStart(prev_out);
  // An input error is carried onto the written path.
  if (ifst.Properties(kError, false)) ofst->SetProperties(kError, kError);
  // A chain from the start to one final state is acyclic and each of its states is accessible and
  // coaccessible, so these bits are set without computing them.
  ofst->SetProperties(ofst->Properties(kFstProperties, false) | kAcyclic |
                          kAcyclicAtInitialState | kAccessible | kCoaccessible,
                      kFstProperties);
}

// Builds an AutoQueue over ifst that reads the distance vector declared before it, then searches
// through the QueueBase* form, whose StdArc instantiation lives in shortest_path.cc.
template <class Arc>
void ShortestPath(const Fst<Arc>& ifst, MutableFst<Arc>* ofst, unsigned n,
                  bool unique, bool first_path,
                  typename Arc::Weight weight_threshold,
                  typename Arc::StateId state_threshold) {
  std::vector<typename Arc::Weight> distance;
  AutoQueue queue(ifst, &distance, AnyArcFilter<Arc>());
  ShortestPath(ifst, ofst, &distance, static_cast<QueueBase*>(&queue), n,
               unique, first_path, weight_threshold, state_threshold);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHORTEST_PATH_INL_H_
