// Template body of DfsVisit (dfs_visit.h).

#ifndef NLP_FST_LIB_DFS_VISIT_INL_H_
#define NLP_FST_LIB_DFS_VISIT_INL_H_

#include <cstdint>
#include <new>
#include <vector>

#include "nlp/fst/lib/dfs_visit.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/memory.h"

namespace nlp_fst {
namespace internal {

// The stack record of one open state: its id and an iterator positioned on
// the arc being explored.
template <class Arc>
struct DfsState {
  DfsState(const Fst<Arc>& fst, typename Arc::StateId s)
      : state_id(s), arc_iter(fst, s) {}

  typename Arc::StateId state_id;
  ArcIterator<Fst<Arc>> arc_iter;
};

// Visit colours.
enum : uint8_t { kDfsUnvisited = 0, kDfsOpen = 1, kDfsFinished = 2 };

}  // namespace internal

template <class Arc, class Visitor, class ArcFilter>
void DfsVisit(const Fst<Arc>& fst, Visitor* visitor, ArcFilter filter,
              bool reachable_only) {
  using StateId = typename Arc::StateId;
  using State = internal::DfsState<Arc>;

  visitor->InitVisit(fst);
  const StateId start = fst.Start();
  if (start == kNoStateId) {
    visitor->FinishVisit();
    return;
  }

  // An expanded FST sizes the colour table once; otherwise it grows to the
  // largest state id met, and the state iterator finds states beyond it.
  const bool expanded = fst.Properties(kExpanded, false) != 0;
  StateId nstates = expanded ? CountStates(fst) : start + 1;
  std::vector<uint8_t> color(nstates, internal::kDfsUnvisited);
  StateIterator<Fst<Arc>> siter(fst);
  auto cover = [&color, &nstates](StateId s) {
    if (s >= nstates) {
      nstates = s + 1;
      color.resize(nstates, internal::kDfsUnvisited);
    }
  };

  // Records come from a pool in blocks of 64 and are recycled through its
  // free list.
  MemoryPool<State> pool(64);
  std::vector<State*> stack;
  auto push = [&](StateId s) {
    color[s] = internal::kDfsOpen;
    stack.push_back(new (pool.Allocate()) State(fst, s));
  };

  bool dfs = true;
  StateId root = start;
  while (true) {
    push(root);
    dfs = visitor->InitState(root, root);
    while (!stack.empty()) {
      State* top = stack.back();
      const StateId s = top->state_id;
      ArcIterator<Fst<Arc>>& aiter = top->arc_iter;
      if (!dfs || aiter.Done()) {
        color[s] = internal::kDfsFinished;
        top->~State();
        pool.Free(top);
        stack.pop_back();
        if (stack.empty()) {
          visitor->FinishState(s, kNoStateId, nullptr);
        } else {
          State* parent = stack.back();
          visitor->FinishState(s, parent->state_id, &parent->arc_iter.Value());
          parent->arc_iter.Next();
        }
        continue;
      }
      const Arc& arc = aiter.Value();
      // Rejected arcs enlarge the table too.
      cover(arc.nextstate);
      if (!filter(arc)) {
        aiter.Next();
        continue;
      }
      switch (color[arc.nextstate]) {
        case internal::kDfsOpen:
          dfs = visitor->ArcToOpen(s, arc);
          aiter.Next();
          break;
        case internal::kDfsFinished:
          dfs = visitor->ArcToFinished(s, arc);
          aiter.Next();
          break;
        default: {
          // The iterator of s stays on this arc until its target is done.
          visitor->ArcToUnvisited(s, arc);
          const StateId t = arc.nextstate;
          push(t);
          dfs = visitor->InitState(t, root);
          break;
        }
      }
    }

    if (reachable_only || !dfs) break;
    // The next tree starts at the lowest unvisited state: from 0 after the
    // start state's tree, else after the previous root.
    root = root == start ? 0 : root + 1;
    while (root < nstates && color[root] != internal::kDfsUnvisited) ++root;
    if (!expanded && root == nstates) {
      while (!siter.Done() && siter.Value() < nstates) siter.Next();
      if (!siter.Done() && siter.Value() == nstates) {
        ++nstates;
        color.push_back(internal::kDfsUnvisited);
      }
    }
    if (root >= nstates) break;
  }
  visitor->FinishVisit();
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DFS_VISIT_INL_H_
