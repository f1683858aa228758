// Walks what an FST reader accepted the way users of an FST do, and aborts
// when an accepted FST breaks an invariant every user relies on.

#ifndef FUZZ_FST_WALK_H_
#define FUZZ_FST_WALK_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/symbol_table.h"

namespace tavo_fuzz {

// At most this many states and arcs are visited: a file may describe an FST
// far larger than the input (a valid constant or compact FST of a million
// arcs is a few megabytes), and walking it all is the caller's work, not the
// reader's.
constexpr int64_t kMaxWalkedStatesAndArcs = 1 << 16;

inline void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "accepted input breaks an invariant: %s\n", what);
  std::abort();
}

inline void WalkSymbols(const nlp_fst::SymbolTable& table) {
  const size_t n = table.NumSymbols();
  for (size_t i = 0; i < n && static_cast<int64_t>(i) < kMaxWalkedStatesAndArcs;
       ++i) {
    const int64_t key = table.GetNthKey(static_cast<int>(i));
    (void)table.Find(table.Find(key));
  }
  (void)table.CheckSum();
  (void)table.LabeledCheckSum();
}

template <class A>
void WalkFst(const nlp_fst::Fst<A>& fst) {
  using StateId = typename A::StateId;
  int64_t budget = kMaxWalkedStatesAndArcs;
  const StateId start = fst.Start();
  Require(start >= nlp_fst::kNoStateId, "start state below kNoStateId");
  StateId nstates = 0;
  StateId last_destination = -1;
  for (nlp_fst::StateIterator<nlp_fst::Fst<A>> siter(fst); !siter.Done();
       siter.Next()) {
    const StateId s = siter.Value();
    Require(s == nstates, "states not numbered in order");
    ++nstates;
    if (--budget < 0) break;
    (void)fst.Final(s);
    const size_t narcs = fst.NumArcs(s);
    (void)fst.NumInputEpsilons(s);
    (void)fst.NumOutputEpsilons(s);
    size_t seen = 0;
    for (nlp_fst::ArcIterator<nlp_fst::Fst<A>> aiter(fst, s); !aiter.Done();
         aiter.Next()) {
      const StateId destination = aiter.Value().nextstate;
      Require(destination >= 0, "negative destination");
      if (destination > last_destination) last_destination = destination;
      ++seen;
      if (--budget < 0) break;
    }
    Require(budget < 0 || seen == narcs, "NumArcs differs from the arcs");
  }
  if (budget >= 0) {
    Require(start < nstates, "start state beyond the states");
    Require(last_destination < nstates, "destination beyond the states");
  }
  for (const nlp_fst::SymbolTable* table :
       {fst.InputSymbols(), fst.OutputSymbols()}) {
    if (table != nullptr) WalkSymbols(*table);
  }
}

}  // namespace tavo_fuzz

#endif  // FUZZ_FST_WALK_H_
