// Determinization and minimization, each against a reference in the same
// run: copying the input into a vector FST (one pass over states and arcs).
//
// Determinize + minimize: the phonotactic grammar compiler's chain on a
// generated nondeterministic acceptor of 10^4 states in layers of four, 4
// arcs from each to a state of the next layer, labels from an alphabet of 6
// with label 0 (an ordinary label here) on a fifth of the arcs, unweighted.
//
// Minimize by road: one deterministic FST of 10^4 states (3 arcs from each,
// distinct labels, to one of the next four states; a tenth of the states
// final), unweighted acceptor, weighted acceptor (weights multiples of 1/4)
// and transducer (unweighted, the Gallic road).

#include <cstdint>
#include <random>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/determinize.h"
#include "nlp/fst/lib/minimize.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

constexpr int kStates = 10000;

// Layers of four states; every arc leads from a state of one layer to a
// state of the next, so a subset never spans more than one layer.
VectorFst<StdArc> MakeNondeterministic() {
  constexpr int kWidth = 4;
  std::mt19937 rng(5);
  VectorFst<StdArc> fst;
  for (int s = 0; s < kStates; ++s) fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(kStates - 1, 0);
  for (int s = 0; s + kWidth < kStates; ++s) {
    const int next_layer = (s / kWidth + 1) * kWidth;
    for (int a = 0; a < 4; ++a) {
      const int next = next_layer + static_cast<int>(rng() % kWidth);
      const int label = rng() % 5 == 0 ? 0 : 1 + static_cast<int>(rng() % 6);
      fst.AddArc(s, StdArc(label, label, 0, next));
    }
  }
  for (int s = kStates - kWidth; s + 1 < kStates; ++s) {
    fst.AddArc(s, StdArc(1, 1, 0, kStates - 1));
  }
  return fst;
}

enum Road { kUnweighted = 0, kWeighted = 1, kTransducer = 2 };

VectorFst<StdArc> MakeDeterministic(Road road) {
  std::mt19937 rng(11);
  VectorFst<StdArc> fst;
  for (int s = 0; s < kStates; ++s) fst.AddState();
  fst.SetStart(0);
  for (int s = 0; s < kStates; ++s) {
    if (s + 1 == kStates || rng() % 10 == 0) fst.SetFinal(s, 0);
    if (s + 1 == kStates) break;
    for (int label = 1; label <= 3; ++label) {
      const int next =
          std::min(kStates - 1, s + 1 + static_cast<int>(rng() % 4));
      const float weight = road == kWeighted ? (rng() % 8) * 0.25F : 0;
      const int olabel =
          road == kTransducer ? static_cast<int>(rng() % 4) : label;
      fst.AddArc(s, StdArc(label, olabel, weight, next));
    }
  }
  return fst;
}

const VectorFst<StdArc>& Nondeterministic() {
  static const auto* const fst = new VectorFst<StdArc>(MakeNondeterministic());
  return *fst;
}

const VectorFst<StdArc>& Deterministic(Road road) {
  static const VectorFst<StdArc>* const fsts[] = {
      new VectorFst<StdArc>(MakeDeterministic(kUnweighted)),
      new VectorFst<StdArc>(MakeDeterministic(kWeighted)),
      new VectorFst<StdArc>(MakeDeterministic(kTransducer))};
  return *fsts[road];
}

void BM_CopyReference(benchmark::State& state) {
  const VectorFst<StdArc>& input = Nondeterministic();
  for (auto _ : state) {
    VectorFst<StdArc> copy;
    copy = static_cast<const Fst<StdArc>&>(input);
    benchmark::DoNotOptimize(copy.NumStates());
  }
}
BENCHMARK(BM_CopyReference);

void BM_DeterminizeMinimize(benchmark::State& state) {
  const VectorFst<StdArc>& input = Nondeterministic();
  int states = 0;
  for (auto _ : state) {
    VectorFst<StdArc> out;
    DeterminizeInto(input, &out);
    Minimize(&out);
    states = out.NumStates();
  }
  state.counters["states"] = states;
}
BENCHMARK(BM_DeterminizeMinimize);

void BM_Minimize(benchmark::State& state) {
  const VectorFst<StdArc>& input =
      Deterministic(static_cast<Road>(state.range(0)));
  int states = 0;
  for (auto _ : state) {
    VectorFst<StdArc> fst(input);
    Minimize(&fst);
    states = fst.NumStates();
  }
  state.counters["states"] = states;
}
BENCHMARK(BM_Minimize)->Arg(kUnweighted)->Arg(kWeighted)->Arg(kTransducer);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
