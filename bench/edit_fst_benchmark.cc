// Arc iteration over an edit FST of 10^5 states and 10^6 arcs with 1 % of
// its states edited, against the wrapped vector FST walked directly, and
// over the same edit FST after ten copy-then-mutate rounds, each of which
// wraps the edit FST in a further one.

#include <cstdint>
#include <memory>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/edit_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/vector_fst.h"
#include "random_fst.h"

namespace nlp_fst {
namespace {

using StateId = StdArc::StateId;

constexpr StateId kStates = 100000;
constexpr int kArcsPerState = 10;
constexpr StateId kEditEvery = 100;  // 1 % of the states.
constexpr int kRounds = 10;

const VectorFst<StdArc>& Wrapped() {
  static const VectorFst<StdArc>* fst = [] {
    auto* f = new VectorFst<StdArc>;
    bench::BuildRandomFst(f, kStates, kArcsPerState, true);
    return f;
  }();
  return *fst;
}

// The wrapped FST with an arc added to every kEditEvery-th state.
std::unique_ptr<StdEditFst> Edited() {
  std::unique_ptr<StdEditFst> fst(new StdEditFst(Wrapped()));
  for (StateId s = 0; s < kStates; s += kEditEvery) {
    fst->AddArc(s, StdArc(7, 7, 0.5F, (s + 1) % kStates));
  }
  return fst;
}

// Edited(), then kRounds times: a copy sharing the implementation is kept
// and the FST changed, so that it wraps the previous edit FST.
std::unique_ptr<StdEditFst> Nested() {
  std::unique_ptr<StdEditFst> fst = Edited();
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<StdEditFst> kept(fst->Copy(false));
    fst->AddArc(round * 7 + 1, StdArc(8, 8, 0.0F, 0));
  }
  return fst;
}

template <class F>
void Iterate(benchmark::State& state, const F& fst) {
  for (auto _ : state) {
    int64_t sum = 0;
    const StateId nstates = fst.NumStates();
    for (StateId s = 0; s < nstates; ++s) {
      for (ArcIterator<F> aiter(fst, s); !aiter.Done(); aiter.Next()) {
        sum += aiter.Value().nextstate + aiter.Value().ilabel;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}

void BM_ArcIterationWrappedVector(benchmark::State& state) {
  Iterate(state, Wrapped());
}
BENCHMARK(BM_ArcIterationWrappedVector)->Unit(benchmark::kMillisecond);

void BM_ArcIterationEdit(benchmark::State& state) {
  const std::unique_ptr<StdEditFst> fst = Edited();
  Iterate(state, *fst);
}
BENCHMARK(BM_ArcIterationEdit)->Unit(benchmark::kMillisecond);

void BM_ArcIterationEditNested(benchmark::State& state) {
  const std::unique_ptr<StdEditFst> fst = Nested();
  Iterate(state, *fst);
}
BENCHMARK(BM_ArcIterationEditNested)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nlp_fst
