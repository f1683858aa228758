// Label-densifying compact FSTs ("compact_low_order_label_densifying_2224")
// over the shrunk-array store and over the default store against the same
// FST as a vector FST, 10^6 arcs: arc iteration over every state with each
// type's own iterator, sorted-matcher Find of random labels at random
// states, and loading an aligned file in read mode against map mode.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "fst_walks.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/label_densifying_compact_fst.h"
#include "nlp/fst/lib/label_densifying_fst_register.h"
#include "nlp/fst/lib/matcher_base.h"
#include "nlp/fst/lib/sorted_matcher.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

// Together with kArcsPerState this gives 100000 × 10 = 10^6 arcs, the total that every
// arc-iteration run walks.
constexpr int kStates = 100000;
constexpr int kArcsPerState = 10;
// Word-like labels: 3000 distinct values spread over 1 to 3 million.
constexpr int kLabels = 3000;
// Each label is a multiple of this step: random() % kLabels = 41 gives label (1 + 41) × 1000 =
// 42000, so the range runs from 1000 to 3000000.
constexpr int kLabelStep = 1000;

using ShrunkArrayFst = StdLabelDensifyingShrunkArrayFst<uint16_t, uint16_t>;
using DefaultFst = StdLabelDensifyingFst<uint16_t, uint16_t>;

// Input-label-sorted arcs, weights that binary16 holds exactly, every tenth
// state final.
const VectorFst<StdArc>& Source() {
  // Built on the first call and never deleted, so every benchmark gets a reference that stays
  // valid until exit.
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    // A fixed seed makes the FST the same in every run, so the vector and compact results compare
    // like for like.
    std::mt19937 random(17);
    // All states exist before any arc is added, because each arc's destination is drawn from all
    // kStates states.
    for (int s = 0; s < kStates; ++s) result->AddState();
    result->SetStart(0);
    for (int s = 0; s < kStates; ++s) {
      std::vector<int> labels(kArcsPerState);
      for (int& label : labels) {
        label = (1 + static_cast<int>(random() % kLabels)) * kLabelStep;
      }
      // Sorting the drawn input labels keeps each state's arcs input-label sorted, which the
      // SortedMatcher in BM_MatcherFindVector relies on.
      std::sort(labels.begin(), labels.end());
      for (const int label : labels) {
        result->AddArc(
            s, StdArc(label,
                      (1 + static_cast<int>(random() % kLabels)) * kLabelStep,
                      static_cast<float>(random() % 64) / 8.0F,
                      static_cast<int>(random() % kStates)));
      }
      // States 0, 10, 20, … are final, with weight 0.5.
      if (s % 10 == 0) result->SetFinal(s, 0.5F);
    }
    return result;
  }();
  return *fst;
}

template <class F>
const F& Compact() {
  // Each compact type F gets its own instance, converted once from Source().
  static const F* const fst = [] {
    std::set<int> ilabels;
    std::set<int> olabels;
    // The compactor is handed the sets of input and output labels that actually occur in Source().
    CollectLabels(Source(), &ilabels, &olabels);
    return new F(Source(), typename F::Compactor(ilabels, olabels));
  }();
  return *fst;
}

template <class F>
void IterateArcs(benchmark::State& state, const F& fst) {
  // The expected counts of states and arcs go to the walk helper; the arc total is computed in 64
  // bits.
  bench::IterateArcs(state, fst, kStates, int64_t{kStates} * kArcsPerState);
}

void BM_ArcIterationVector(benchmark::State& state) {
  IterateArcs(state, Source());
}
BENCHMARK(BM_ArcIterationVector)->Unit(benchmark::kMillisecond);

void BM_ArcIterationShrunkArray(benchmark::State& state) {
  IterateArcs(state, Compact<ShrunkArrayFst>());
}
BENCHMARK(BM_ArcIterationShrunkArray)->Unit(benchmark::kMillisecond);

void BM_ArcIterationDefaultStore(benchmark::State& state) {
  IterateArcs(state, Compact<DefaultFst>());
}
BENCHMARK(BM_ArcIterationDefaultStore)->Unit(benchmark::kMillisecond);

// Find of a label at a random state (a label of the state half of the
// time), walking its matches.
void FindLabels(benchmark::State& state, MatcherBase<StdArc>* matcher) {
  // The fixed seed gives the three Find benchmarks the same 4096 queries, built before timing
  // starts.
  std::mt19937 random(5);
  std::vector<std::pair<int, int>> queries(4096);
  for (auto& query : queries) {
    const int s = static_cast<int>(random() % kStates);
    int label = (1 + static_cast<int>(random() % kLabels)) * kLabelStep;
    // Half of the queries take the input label of a real arc of the state, so they match; the rest
    // draw any label, which may be absent there.
    if (random() % 2 == 0) {
      ArcIterator<Fst<StdArc>> aiter(Source(), s);
      // Seek to 0..9 stays in range because every state has exactly kArcsPerState arcs.
      aiter.Seek(random() % kArcsPerState);
      label = aiter.Value().ilabel;
    }
    query = {s, label};
  }
  bench::FindLabels(state, matcher, queries);
}

void BM_MatcherFindVector(benchmark::State& state) {
  SortedMatcher<Fst<StdArc>> matcher(Source(), kMatchInput);
  FindLabels(state, &matcher);
}
BENCHMARK(BM_MatcherFindVector);

void BM_MatcherFindShrunkArray(benchmark::State& state) {
  // The matcher returned by InitMatcher is held in a unique_ptr and deleted when the benchmark
  // ends.
  std::unique_ptr<MatcherBase<StdArc>> matcher(
      Compact<ShrunkArrayFst>().InitMatcher(kMatchInput));
  FindLabels(state, matcher.get());
}
BENCHMARK(BM_MatcherFindShrunkArray);

void BM_MatcherFindDefaultStore(benchmark::State& state) {
  std::unique_ptr<MatcherBase<StdArc>> matcher(
      Compact<DefaultFst>().InitMatcher(kMatchInput));
  FindLabels(state, matcher.get());
}
BENCHMARK(BM_MatcherFindDefaultStore);

// An aligned file of the FST, written once and removed at exit.
template <class F>
const std::string& AlignedFile() {
  static const std::string* const path = [] {
    // The process id keeps concurrent runs apart, and the type name gives each store its own file.
    auto* name = new std::string("/tmp/label_densifying_benchmark_" +
                                 std::to_string(getpid()) + "_" +
                                 F::Impl::TypeName() + ".fst");
    std::ofstream strm(*name, std::ios::binary);
    // The final true asks for an aligned file, which the map-mode loads below read.
    Compact<F>().Write(strm, FstWriteOptions(*name, true, true, true, true));
    return name;
  }();
  // A static whose destructor deletes the file at exit; path is never freed, so it is still valid
  // there.
  static const struct Remover {
    ~Remover() { std::remove(path->c_str()); }
  } remover;
  return *path;
}

template <class F>
void Load(benchmark::State& state, FstReadOptions::ReadMode mode) {
  const std::string& path = AlignedFile<F>();
  for (auto _ : state) {
    // Stream and options are rebuilt in each iteration, so every load reads the file from its
    // start.
    std::ifstream strm(path, std::ios::binary);
    FstReadOptions opts(path);
    opts.mode = mode;
    std::unique_ptr<F> fst(F::Read(strm, opts));
    if (fst == nullptr) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(fst.get());
  }
}

void BM_LoadShrunkArrayRead(benchmark::State& state) {
  Load<ShrunkArrayFst>(state, FstReadOptions::kRead);
}
BENCHMARK(BM_LoadShrunkArrayRead)->Unit(benchmark::kMillisecond);

void BM_LoadShrunkArrayMap(benchmark::State& state) {
  Load<ShrunkArrayFst>(state, FstReadOptions::kMap);
}
BENCHMARK(BM_LoadShrunkArrayMap)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultStoreRead(benchmark::State& state) {
  Load<DefaultFst>(state, FstReadOptions::kRead);
}
BENCHMARK(BM_LoadDefaultStoreRead)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultStoreMap(benchmark::State& state) {
  Load<DefaultFst>(state, FstReadOptions::kMap);
}
BENCHMARK(BM_LoadDefaultStoreMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
