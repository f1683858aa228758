// The fixed pseudo-random FST that the FST benchmarks walk.

#ifndef BENCH_RANDOM_FST_H_
#define BENCH_RANDOM_FST_H_

#include <cstdint>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace bench {

// Fills an empty fst with nstates states, each with arcs_per_state arcs
// labelled 1 to 50 to states a little ahead of it (wrapping around); start
// 0, the last state final. With reserve, the arrays are sized first.
inline void BuildRandomFst(VectorFst<StdArc>* fst, StdArc::StateId nstates,
                           int arcs_per_state, bool reserve) {
  using StateId = StdArc::StateId;
  if (reserve) fst->ReserveStates(nstates);
  for (StateId s = 0; s < nstates; ++s) fst->AddState();
  fst->SetStart(0);
  uint32_t x = 12345;
  for (StateId s = 0; s < nstates; ++s) {
    if (reserve) fst->ReserveArcs(s, arcs_per_state);
    for (int i = 0; i < arcs_per_state; ++i) {
      x = x * 1664525u + 1013904223u;
      const int label = 1 + static_cast<int>(x >> 26) % 50;
      const StateId next = (s + 1 + static_cast<StateId>(x >> 28)) % nstates;
      fst->AddArc(s, StdArc(label, label, static_cast<float>(x >> 29), next));
    }
  }
  fst->SetFinal(nstates - 1, TropicalWeight::One());
}

}  // namespace bench
}  // namespace nlp_fst

#endif  // BENCH_RANDOM_FST_H_
