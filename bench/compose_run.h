// The composition run that the composition benchmarks time: Compose with
// connect off, its number of states (all visited) as the counter "visited".

#ifndef BENCH_COMPOSE_RUN_H_
#define BENCH_COMPOSE_RUN_H_

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compose.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace bench {

inline void RunCompose(benchmark::State& state, const Fst<StdArc>& fst1,
                       const Fst<StdArc>& fst2, int filter) {
  int visited = 0;
  for (auto _ : state) {
    VectorFst<StdArc> out;
    Compose(fst1, fst2, &out, ComposeOptions(false, filter));
    visited = out.NumStates();
    benchmark::DoNotOptimize(visited);
  }
  state.counters["visited"] = visited;
}

}  // namespace bench
}  // namespace nlp_fst

#endif  // BENCH_COMPOSE_RUN_H_
