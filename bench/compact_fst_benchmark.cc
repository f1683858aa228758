// Compact FSTs over the shrunk-array store against the same FST as a vector
// FST: arc iteration over every state, and sorted-matcher Find of random
// labels at random states.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "fst_walks.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/matcher_base.h"
#include "nlp/fst/lib/sorted_matcher.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

constexpr int kStates = 20000;
constexpr int kArcsPerState = 12;

// A transducer with input-label-sorted arcs, labels below 255, weights that
// binary16 holds exactly and every tenth state final.
const VectorFst<StdArc>& Source() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    std::mt19937 random(17);
    for (int s = 0; s < kStates; ++s) result->AddState();
    result->SetStart(0);
    for (int s = 0; s < kStates; ++s) {
      int label = static_cast<int>(random() % 8);
      for (int a = 0; a < kArcsPerState; ++a) {
        label += static_cast<int>(random() % 20);
        if (label > 254) label = 254;
        result->AddArc(s, StdArc(label, static_cast<int>(random() % 255),
                                 static_cast<float>(random() % 64) / 8.0F,
                                 static_cast<int>(random() % kStates)));
      }
      if (s % 10 == 0) result->SetFinal(s, 0.5F);
    }
    return result;
  }();
  return *fst;
}

const StdCompactLowOrderShrunkArrayFst& Compact() {
  static const auto* const fst = new StdCompactLowOrderShrunkArrayFst(Source());
  return *fst;
}

template <class F>
void IterateArcs(benchmark::State& state, const F& fst) {
  bench::IterateArcs(state, fst, kStates, int64_t{kStates} * kArcsPerState);
}

void BM_ArcIterationVector(benchmark::State& state) {
  IterateArcs(state, Source());
}
BENCHMARK(BM_ArcIterationVector);

// The type-specific iterator: decodes elements in place, no cache.
void BM_ArcIterationShrunkArray(benchmark::State& state) {
  IterateArcs(state, Compact());
}
BENCHMARK(BM_ArcIterationShrunkArray);

// Through the Fst interface: each state is expanded into the cache.
void BM_ArcIterationShrunkArrayCached(benchmark::State& state) {
  const Fst<StdArc>& fst = Compact();
  IterateArcs(state, fst);
}
BENCHMARK(BM_ArcIterationShrunkArrayCached);

// Find of a random label at a random state, walking its matches.
void FindLabels(benchmark::State& state, MatcherBase<StdArc>* matcher) {
  std::mt19937 random(5);
  std::vector<std::pair<int, int>> queries(4096);
  for (auto& query : queries) {
    query = {static_cast<int>(random() % kStates),
             static_cast<int>(random() % 160)};
  }
  bench::FindLabels(state, matcher, queries);
}

void BM_MatcherFindVector(benchmark::State& state) {
  SortedMatcher<Fst<StdArc>> matcher(Source(), kMatchInput);
  FindLabels(state, &matcher);
}
BENCHMARK(BM_MatcherFindVector);

void BM_MatcherFindShrunkArray(benchmark::State& state) {
  std::unique_ptr<MatcherBase<StdArc>> matcher(
      Compact().InitMatcher(kMatchInput));
  FindLabels(state, matcher.get());
}
BENCHMARK(BM_MatcherFindShrunkArray);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
