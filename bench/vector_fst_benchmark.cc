// Building, iterating, copying and checking a vector FST of 10^6 arcs.

#include <cstdint>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"
#include "random_fst.h"

namespace nlp_fst {
namespace {

using StateId = StdArc::StateId;

// The item count each benchmark reports is kStates × kArcsPerState, so 100000 × 10 = 10^6 arcs per
// iteration, and the rate shown is arcs per second.
constexpr StateId kStates = 100000;
constexpr int kArcsPerState = 10;  // 10^6 arcs in all.

// Passes the reserve flag through unchanged, so BM_BuildVectorFst can time the same random build
// with and without it.
void Build(VectorFst<StdArc>* fst, bool reserve) {
  bench::BuildRandomFst(fst, kStates, kArcsPerState, reserve);
}

// Builds the FST on the first call, with reserve on, and never frees it, so every benchmark reads
// the same 10^6-arc FST. Each caller fetches it before its timing loop, so the build cost is never
// timed.
const VectorFst<StdArc>& SharedFst() {
  static const VectorFst<StdArc>* fst = [] {
    auto* f = new VectorFst<StdArc>;
    Build(f, true);
    return f;
  }();
  return *fst;
}

void BM_BuildVectorFst(benchmark::State& state) {
  // Registered with Arg(0) and Arg(1): any nonzero argument turns reserving on.
  const bool reserve = state.range(0) != 0;
  for (auto _ : state) {
    // Declared inside the loop, so both building and destroying the FST fall inside each timed
    // iteration.
    VectorFst<StdArc> fst;
    Build(&fst, reserve);
    benchmark::DoNotOptimize(fst.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_BuildVectorFst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IterateVectorFst(benchmark::State& state) {
  const VectorFst<StdArc>& fst = SharedFst();
  for (auto _ : state) {
    int64_t sum = 0;
    // Concrete VectorFst iterators; BM_IterateFstInterface does the same walk through the base
    // class for comparison.
    for (StateIterator<VectorFst<StdArc>> siter(fst); !siter.Done();
         siter.Next()) {
      for (ArcIterator<VectorFst<StdArc>> aiter(fst, siter.Value());
           !aiter.Done(); aiter.Next()) {
        // Reading two fields of every arc and feeding the sum to DoNotOptimize keeps the arc loads
        // from being optimised away.
        sum += aiter.Value().nextstate + aiter.Value().ilabel;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_IterateVectorFst)->Unit(benchmark::kMillisecond);

// The same walk through the generic Fst interface.
void BM_IterateFstInterface(benchmark::State& state) {
  // Binding the shared FST to a base-class reference makes the iterators below the generic
  // Fst<StdArc> ones.
  const Fst<StdArc>& fst = SharedFst();
  for (auto _ : state) {
    int64_t sum = 0;
    for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
      for (ArcIterator<Fst<StdArc>> aiter(fst, siter.Value()); !aiter.Done();
           aiter.Next()) {
        sum += aiter.Value().nextstate + aiter.Value().ilabel;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_IterateFstInterface)->Unit(benchmark::kMillisecond);

void BM_DeepCopyVectorFst(benchmark::State& state) {
  const Fst<StdArc>& fst = SharedFst();
  for (auto _ : state) {
    // Built from the generic Fst reference; the copy is destroyed at the end of each iteration, so
    // releasing it is timed too.
    VectorFst<StdArc> copy(fst);
    benchmark::DoNotOptimize(copy.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_DeepCopyVectorFst)->Unit(benchmark::kMillisecond);

// A full property computation: the arc pass with determinism and the
// depth-first search.
void BM_ComputeProperties(benchmark::State& state) {
  const VectorFst<StdArc>& fst = SharedFst();
  for (auto _ : state) {
    // Reset on every iteration, so each call starts with no properties known.
    uint64_t known = 0;
    benchmark::DoNotOptimize(
        ComputeProperties(fst, kFstProperties, &known, false));
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_ComputeProperties)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nlp_fst
