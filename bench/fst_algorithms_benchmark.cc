// The tail of a string rewrite and epsilon removal, each against a reference
// in the same run.
//
// Lattice: 10^4 states in a row, 10 arcs from each to one of the next three
// states (10^5 arcs, acyclic), a third of the output labels epsilon. With
// stored properties ("acyclic", "top sorted") the shortest path's queue is
// chosen from the header; with the properties unknown, AutoQueue first
// analyses the strongly connected components. The rewrite's tail (shortest
// path, output projection, epsilon removal of the path) runs on both; the
// ratio unknown / stored is the cost of the analysis. (Epsilon removal of
// the whole lattice is not measured: its epsilon paths span the lattice, so
// its result has a quadratic number of arcs.)
//
// Epsilon removal: 10^4 states, 3 arcs each to one of the next eight states,
// 30 % of them epsilon arcs, properties unknown, against the same FST with
// no epsilon arcs (whose removal only merges and rewrites arcs).

#include <cstdint>
#include <random>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/project.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/rmepsilon.h"
#include "nlp/fst/lib/shortest_path.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

// States 0 .. nstates-1 in a row; each has arcs_per_state arcs to one of the
// next reach states (the last state is final); a share of eps_share arcs
// has epsilon labels (output only in a lattice, both in the other case).
VectorFst<StdArc> MakeFst(int nstates, int arcs_per_state, int reach,
                          double eps_share, bool both_epsilon,
                          bool stored_properties) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> cost(0, 4);
  std::uniform_real_distribution<double> unit(0, 1);
  VectorFst<StdArc> fst;
  fst.ReserveStates(nstates);
  for (int s = 0; s < nstates; ++s) fst.AddState();
  fst.SetStart(0);
  fst.SetFinal(nstates - 1, 0);
  for (int s = 0; s + 1 < nstates; ++s) {
    fst.ReserveArcs(s, arcs_per_state);
    for (int a = 0; a < arcs_per_state; ++a) {
      const int next =
          std::min(nstates - 1, s + 1 + static_cast<int>(rng() % reach));
      const bool eps = unit(rng) < eps_share;
      const int ilabel =
          eps && both_epsilon ? 0 : 1 + static_cast<int>(rng() % 50);
      const int olabel = eps ? 0 : 1 + static_cast<int>(rng() % 50);
      fst.AddArc(s, StdArc(ilabel, olabel, cost(rng), next));
    }
  }
  if (stored_properties) {
    uint64_t known = 0;
    fst.SetProperties(ComputeProperties(fst, kFstProperties, &known, false),
                      kFstProperties);
  } else {
    fst.SetProperties(kExpanded | kMutable, kFstProperties);
  }
  return fst;
}

const VectorFst<StdArc>& Lattice(bool stored) {
  static const VectorFst<StdArc>* const with =
      new VectorFst<StdArc>(MakeFst(10000, 10, 3, 1.0 / 3, false, true));
  static const VectorFst<StdArc>* const without =
      new VectorFst<StdArc>(MakeFst(10000, 10, 3, 1.0 / 3, false, false));
  return stored ? *with : *without;
}

// The rewrite's tail: the best path of the lattice, projected onto its
// output labels, without epsilons.
void BM_RewriteTail(benchmark::State& state) {
  const VectorFst<StdArc>& lattice = Lattice(state.range(0) != 0);
  for (auto _ : state) {
    VectorFst<StdArc> path;
    ShortestPath(lattice, &path);
    ProjectMapper<StdArc> mapper(kProjectOutput);
    ArcMap(&path, &mapper);
    RmEpsilon(&path);
    benchmark::DoNotOptimize(path.NumStates());
  }
}
BENCHMARK(BM_RewriteTail)->ArgName("stored")->Arg(1)->Arg(0);

// Epsilon removal runs on a fresh copy, made with the timer paused.
void BM_RmEpsilon(benchmark::State& state) {
  const double share = state.range(0) / 100.0;
  const VectorFst<StdArc> fst = MakeFst(10000, 3, 8, share, true, false);
  for (auto _ : state) {
    state.PauseTiming();
    VectorFst<StdArc> copy(fst);
    copy.SetFinal(0, copy.Final(0));  // A private copy before the clock runs.
    state.ResumeTiming();
    RmEpsilon(&copy);
    benchmark::DoNotOptimize(copy.NumStates());
  }
}
BENCHMARK(BM_RmEpsilon)->ArgName("eps_percent")->Arg(30)->Arg(0);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
