// Template body of rmepsilon.h.

#ifndef NLP_FST_LIB_RMEPSILON_INL_H_
#define NLP_FST_LIB_RMEPSILON_INL_H_

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nlp/fst/lib/auto_queue.h"
#include "nlp/fst/lib/connect.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/prune.h"
#include "nlp/fst/lib/rmepsilon.h"
#include "nlp/fst/lib/scc_visitor.h"
#include "nlp/fst/lib/shortest_distance-inl.h"
#include "nlp/fst/lib/top_order_visitor.h"

namespace nlp_fst {
namespace internal {

// The key of a collected arc: its labels and target.
template <class Arc>
struct ClosureArcKey {
  // Arcs collected for one closure that share a key are merged into one arc by summing their
  // weights.
  typename Arc::Label ilabel;
  typename Arc::Label olabel;
  typename Arc::StateId nextstate;

  bool operator==(const ClosureArcKey& other) const {
    return ilabel == other.ilabel && olabel == other.olabel &&
           nextstate == other.nextstate;
  }
};

template <class Arc>
struct ClosureArcKeyHash {
  // Combines both labels and the target; keys with equal hashes are told apart by operator==.
  size_t operator()(const ClosureArcKey<Arc>& key) const {
    return static_cast<uint32_t>(key.ilabel) * 7853U +
           static_cast<uint32_t>(key.olabel) * 7867U +
           static_cast<uint32_t>(key.nextstate);
  }
};

// The states in the order epsilon removal handles them, last first: the
// epsilon subgraph's reverse topological order where it is known to be
// acyclic, else by its components from the highest number down. False when
// a stored "acyclic" bit proves wrong.
template <class Arc>
bool EpsilonProcessingOrder(const Fst<Arc>& fst,
                            std::vector<typename Arc::StateId>* states) {
  using StateId = typename Arc::StateId;
  const StateId n = CountStates(fst);
  const uint64_t props = fst.Properties(kTopSorted | kAcyclic, false);
  states->clear();
  // With top-sorted states, the ids themselves are the order.
  if (props & kTopSorted) {
    for (StateId s = 0; s < n; ++s) states->push_back(s);
    return true;
  }
  if (props & kAcyclic) {
    // order[s] is the position of state s, and the loop inverts it so that states[position] holds
    // the state.
    std::vector<StateId> order;
    bool acyclic = false;
    TopOrderVisitor<Arc> visitor(&order, &acyclic);
    DfsVisit(fst, &visitor, EpsilonArcFilter<Arc>());
    // The visitor found an epsilon cycle although the acyclic bit was stored.
    if (!acyclic) return false;
    states->resize(order.size());
    for (StateId s = 0; s < static_cast<StateId>(order.size()); ++s) {
      (*states)[order[s]] = s;
    }
    return true;
  }
  std::vector<StateId> scc;
  uint64_t scratch = 0;
  SccVisitor<Arc> visitor(&scc, nullptr, nullptr, &scratch);
  DfsVisit(fst, &visitor, EpsilonArcFilter<Arc>());
  // Components in increasing number, each with its states by decreasing id.
  std::vector<StateId> first(scc.size() + 1, 0);
  // Counting sort by component: first[c + 1] counts component c's states, and the prefix sums turn
  // counts into start positions. For scc = {1, 0, 1}, first becomes {0, 1, 3}, and filling from
  // state 2 down gives states = {1, 2, 0}.
  for (const StateId c : scc) ++first[c + 1];
  for (size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
  states->resize(scc.size());
  for (StateId s = static_cast<StateId>(scc.size()) - 1; s >= 0; --s) {
    (*states)[first[scc[s]]++] = s;
  }
  return true;
}

}  // namespace internal

template <class Arc>
void RmEpsilon(MutableFst<Arc>* fst, bool connect,
               typename Arc::Weight weight_threshold,
               typename Arc::StateId state_threshold, float delta) {
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;
  using Filter = EpsilonArcFilter<Arc>;
  using Key = internal::ClosureArcKey<Arc>;

  std::vector<Weight> distance;
  AutoQueue queue(*fst, &distance, Filter());
  // With no start state, the FST is returned unchanged.
  if (fst->Start() == kNoStateId) return;
  const StateId n = fst->NumStates();
  // States that keep a role: the start and every target of a labelled arc.
  std::vector<bool> noneps_in(n, false);
  noneps_in[fst->Start()] = true;
  for (StateId s = 0; s < n; ++s) {
    for (ArcIterator<Fst<Arc>> aiter(*fst, s); !aiter.Done(); aiter.Next()) {
      const Arc& arc = aiter.Value();
      if (arc.ilabel != 0 || arc.olabel != 0) noneps_in[arc.nextstate] = true;
    }
  }
  std::vector<StateId> states;
  // On a contradicted acyclic bit, the FST keeps its arcs and only gains the error bit.
  if (!internal::EpsilonProcessingOrder(*fst, &states)) {
    FSTERROR() << "RmEpsilon: inconsistent acyclic property bit";
    fst->SetProperties(kError, kError);
    return;
  }

  const ShortestDistanceOptions<Arc, AutoQueue, Filter> opts(&queue, Filter(),
                                                             kNoStateId, delta);
  internal::ShortestDistanceState<Arc, AutoQueue, Filter> closure(
      *fst, &distance, opts, /*retain=*/true);
  // Maps a key to the number of the closure that last saw it and the index of its arc in arcs.
  // Stamping entries with nclosure lets one map serve every state without clearing: an entry from
  // an earlier closure counts as absent and is overwritten.
  std::unordered_map<Key, std::pair<int, size_t>,
                     internal::ClosureArcKeyHash<Arc>>
      merged;
  std::vector<Arc> arcs;
  std::vector<StateId> stack;
  std::vector<bool> visited(n, false);
  std::vector<StateId> visited_list;
  int nclosure = 0;
  bool error = false;
  // Walks the order from its end. States that are neither the start nor the target of a labelled
  // arc are skipped here and stripped after the loop.
  for (auto it = states.rbegin(); it != states.rend(); ++it) {
    const StateId s = *it;
    if (!noneps_in[s]) continue;
    Weight final_weight = Weight::Zero();
    arcs.clear();
    // After the first closure error no more distances are computed, so each remaining state gets
    // final weight Zero and no arcs.
    if (!error) {
      closure.ShortestDistance(s);
      if (closure.Error()) error = true;
    }
    if (!error) {
      // Depth-first walk of the epsilon arcs from s. visited is reset through visited_list
      // afterwards, so each closure costs only the states it touched.
      stack.push_back(s);
      while (!stack.empty()) {
        const StateId q = stack.back();
        stack.pop_back();
        if (visited[q]) continue;
        visited[q] = true;
        visited_list.push_back(q);
        const Weight dq = closure.Distance(q);
        for (ArcIterator<Fst<Arc>> aiter(*fst, q); !aiter.Done();
             aiter.Next()) {
          Arc arc = aiter.Value();
          // Every arc leaving a closure state is scaled by the epsilon distance from s to that
          // state.
          arc.weight = Times(dq, arc.weight);
          if (arc.ilabel == 0 && arc.olabel == 0) {
            if (!visited[arc.nextstate]) stack.push_back(arc.nextstate);
            continue;
          }
          const Key key = {arc.ilabel, arc.olabel, arc.nextstate};
          // With tropical weights, as instantiated in rmepsilon.cc, Plus is the minimum: two arcs
          // 1:1->3 of weights 2 and 5 reached in one closure merge into a single arc of weight 2.
          auto [entry, inserted] =
              merged.try_emplace(key, nclosure, arcs.size());
          if (inserted || entry->second.first != nclosure) {
            entry->second = {nclosure, arcs.size()};
            arcs.push_back(arc);
          } else {
            Weight& w = arcs[entry->second.second].weight;
            w = Plus(w, arc.weight);
          }
        }
        // The final weight of s sums each closure state's final weight times its distance from s.
        final_weight = Plus(final_weight, Times(dq, fst->Final(q)));
      }
      for (const StateId q : visited_list) visited[q] = false;
      visited_list.clear();
      ++nclosure;
    }
    fst->SetFinal(s, final_weight);
    // The old arcs of s are dropped, and the collected arcs are added in reverse of their
    // collection order.
    fst->DeleteArcs(s);
    fst->ReserveArcs(s, arcs.size());
    for (auto arc = arcs.rbegin(); arc != arcs.rend(); ++arc) {
      fst->AddArc(s, *arc);
    }
  }
  for (StateId s = 0; s < n; ++s) {
    // These states are entered only by epsilon arcs, whose paths are now folded into the states
    // processed above.
    if (!noneps_in[s]) fst->DeleteArcs(s);
  }
  if (error) fst->SetProperties(kError, kError);
  // The stored properties are rebuilt: a few bits carry over, no epsilon arcs remain, and an
  // acceptor has neither input nor output epsilons.
  const uint64_t props = fst->Properties(kFstProperties, false);
  uint64_t out = kExpanded | kMutable | kNoInputOutputEpsilons |
                 (props & (kError | kAcceptor | kNotAcceptor | kAcyclic |
                           kAcyclicAtInitialState | kTopSorted));
  if (props & kAcceptor) out |= kNoInputEpsilons | kNoOutputEpsilons;
  fst->SetProperties(out, kFstProperties);
  // Pruning runs only when a weight threshold other than Zero or a state threshold is given.
  if (weight_threshold != Weight::Zero() || state_threshold != kNoStateId) {
    Prune(fst, PruneOptions<Arc, AnyArcFilter<Arc>>(
                   weight_threshold, state_threshold, AnyArcFilter<Arc>(),
                   nullptr, kDelta));
  }
  if (connect &&
      (weight_threshold == Weight::Zero() || state_threshold != kNoStateId)) {
    Connect(fst);
  }
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_RMEPSILON_INL_H_
