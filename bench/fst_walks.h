// The walks that the FST benchmarks time: arc iteration over every state
// with an FST type's own iterator, and matcher queries.

#ifndef BENCH_FST_WALKS_H_
#define BENCH_FST_WALKS_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/matcher_base.h"

namespace nlp_fst {
namespace bench {

// Iterates the arcs of states 0 to nstates - 1, summing their output
// labels so that nothing is optimised away; narcs arcs make one pass.
template <class F>
void IterateArcs(benchmark::State& state, const F& fst, int nstates,
                 int64_t narcs) {
  for (auto _ : state) {
    int64_t sum = 0;
    for (int s = 0; s < nstates; ++s) {
      for (ArcIterator<F> aiter(fst, s); !aiter.Done(); aiter.Next()) {
        sum += aiter.Value().olabel;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * narcs);
}

// One (state, label) query per iteration, in turn: SetState, Find and a
// walk over the matches.
inline void FindLabels(benchmark::State& state, MatcherBase<StdArc>* matcher,
                       const std::vector<std::pair<int, int>>& queries) {
  size_t i = 0;
  for (auto _ : state) {
    const auto& query = queries[i++ % queries.size()];
    matcher->SetState(query.first);
    int64_t found = 0;
    if (matcher->Find(query.second)) {
      for (; !matcher->Done(); matcher->Next()) {
        found += matcher->Value().nextstate;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace bench
}  // namespace nlp_fst

#endif  // BENCH_FST_WALKS_H_
