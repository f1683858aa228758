// Vector FSTs over Gallic arcs against the same shape over StdArc, and the
// keyed heap against std::priority_queue, in one run.
//
// Gallic: building and deep-copying 10^5 arcs whose strings hold 1, 4 or 16
// labels (every label after the first costs a list node per copy).
// Pushing: the reverse shortest distance of a 10^4-state tropical transducer
// (the reference) against Push of its Gallic form, which runs the same
// distance over string-carrying weights and then reweights every arc.
// Encoding: encode plus decode of its 10^5 arcs (labels and weights), tropical
// against Gallic.
// Heap: 10^6 states inserted with random distances, a third of them lowered
// (Update by key; the priority queue pushes a new entry and skips stale ones
// on pop), then popped empty.
//
// glibc would give the freed heap back to the system after every iteration
// and fault it in again in the next, a cost that swamps what is measured
// here; the benchmark keeps the heap (the same for both arc types).

#include <malloc.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/encode.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/gallic_mappers.h"
#include "nlp/fst/lib/heap.h"
#include "nlp/fst/lib/push.h"
#include "nlp/fst/lib/shortest_distance.h"
#include "nlp/fst/lib/state_weight_compare.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

const bool kKeepHeap = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 256 << 20);
  return true;
}();

constexpr int kStates = 10000;
constexpr int kArcsPerState = 10;  // 10^5 arcs in all.

template <class A>
A MakeArc(int label, float cost, int next, int nlabels);

template <>
StdArc MakeArc<StdArc>(int label, float cost, int next, int nlabels) {
  (void)nlabels;
  return StdArc(label, label, cost, next);
}

template <>
LeftGallicArc MakeArc<LeftGallicArc>(int label, float cost, int next,
                                     int nlabels) {
  LeftGallicWeight::StringW labels;
  for (int i = 0; i < nlabels; ++i) labels.PushBack(label + i);
  return LeftGallicArc(label, label, LeftGallicWeight(labels, cost), next);
}

// The same pseudo-random shape over any arc type; nlabels sets the length of
// Gallic strings.
template <class A>
void Build(VectorFst<A>* fst, int nlabels) {
  fst->ReserveStates(kStates);
  for (int s = 0; s < kStates; ++s) fst->AddState();
  fst->SetStart(0);
  uint32_t x = 12345;
  for (int s = 0; s < kStates; ++s) {
    fst->ReserveArcs(s, kArcsPerState);
    for (int i = 0; i < kArcsPerState; ++i) {
      x = x * 1664525u + 1013904223u;
      const int label = 1 + static_cast<int>(x >> 26) % 50;
      const int next = (s + 1 + static_cast<int>(x >> 28)) % kStates;
      fst->AddArc(
          s, MakeArc<A>(label, static_cast<float>(x >> 29), next, nlabels));
    }
  }
  fst->SetFinal(kStates - 1, A::Weight::One());
}

template <class A>
void BM_Build(benchmark::State& state) {
  const int nlabels = static_cast<int>(state.range(0));
  for (auto _ : state) {
    VectorFst<A> fst;
    Build(&fst, nlabels);
    benchmark::DoNotOptimize(fst.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK_TEMPLATE(BM_Build, StdArc)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Build, LeftGallicArc)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

template <class A>
void BM_DeepCopy(benchmark::State& state) {
  VectorFst<A> fst;
  Build(&fst, static_cast<int>(state.range(0)));
  const Fst<A>& source = fst;
  for (auto _ : state) {
    VectorFst<A> copy(source);
    benchmark::DoNotOptimize(copy.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK_TEMPLATE(BM_DeepCopy, StdArc)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DeepCopy, LeftGallicArc)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

// The shape of Build over StdArc made a transducer: output labels from 0 to
// 6, so that some arcs have output epsilons.
VectorFst<StdArc> Transducer() {
  VectorFst<StdArc> fst;
  Build(&fst, 1);
  for (int s = 0; s < kStates; ++s) {
    for (MutableArcIterator<VectorFst<StdArc>> aiter(&fst, s); !aiter.Done();
         aiter.Next()) {
      StdArc arc = aiter.Value();
      arc.olabel = arc.ilabel % 7;
      aiter.SetValue(arc);
    }
  }
  return fst;
}

template <class A>
VectorFst<A> TransducerAs();
template <>
VectorFst<StdArc> TransducerAs<StdArc>() {
  return Transducer();
}
template <>
VectorFst<LeftGallicArc> TransducerAs<LeftGallicArc>() {
  ToGallicMapper<StdArc, kLeftString> mapper;
  VectorFst<LeftGallicArc> gallic;
  ArcMap(Transducer(), &gallic, &mapper);
  return gallic;
}

void BM_ReverseDistanceTropical(benchmark::State& state) {
  const VectorFst<StdArc> fst = Transducer();
  for (auto _ : state) {
    std::vector<TropicalWeight> distance;
    ShortestDistance(fst, &distance, /*reverse=*/true);
    benchmark::DoNotOptimize(distance.data());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_ReverseDistanceTropical)->Unit(benchmark::kMillisecond);

void BM_PushGallic(benchmark::State& state) {
  const VectorFst<LeftGallicArc> gallic = TransducerAs<LeftGallicArc>();
  for (auto _ : state) {
    state.PauseTiming();
    VectorFst<LeftGallicArc> fst(gallic);
    fst.SetStart(fst.Start());  // Takes the copy's own arcs now.
    state.ResumeTiming();
    Push(&fst, kReweightToInitialState, kDelta, false);
    if (fst.Properties(kError, false)) state.SkipWithError("push failed");
    benchmark::DoNotOptimize(fst.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK(BM_PushGallic)->Unit(benchmark::kMillisecond);

template <class A>
void BM_EncodeDecode(benchmark::State& state) {
  const VectorFst<A> source = TransducerAs<A>();
  for (auto _ : state) {
    state.PauseTiming();
    VectorFst<A> fst(source);
    fst.SetStart(fst.Start());
    state.ResumeTiming();
    EncodeMapper<A> encoder(fst, kEncodeFlagLabels | kEncodeFlagWeights);
    ArcMap(&fst, &encoder);
    EncodeMapper<A> decoder(encoder, kDecode);
    ArcMap(&fst, &decoder);
    benchmark::DoNotOptimize(fst.NumStates());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kArcsPerState);
}
BENCHMARK_TEMPLATE(BM_EncodeDecode, StdArc)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EncodeDecode, LeftGallicArc)
    ->Unit(benchmark::kMillisecond);

constexpr int kHeapStates = 1000000;

std::vector<TropicalWeight> RandomDistances(std::mt19937* rng) {
  std::uniform_real_distribution<float> value(0, 1000);
  std::vector<TropicalWeight> d(kHeapStates);
  for (TropicalWeight& w : d) w = value(*rng);
  return d;
}

void BM_Heap(benchmark::State& state) {
  using Compare = StateWeightCompare<int, NaturalLess<TropicalWeight>>;
  for (auto _ : state) {
    state.PauseTiming();
    std::mt19937 rng(1);
    std::vector<TropicalWeight> d = RandomDistances(&rng);
    std::vector<int> key(kHeapStates);
    state.ResumeTiming();
    Heap<int, Compare, false> heap(Compare(d, NaturalLess<TropicalWeight>()));
    for (int s = 0; s < kHeapStates; ++s) key[s] = heap.Insert(s);
    for (int s = 0; s < kHeapStates; s += 3) {
      d[s] = d[s].Value() * 0.5F;
      heap.Update(key[s], s);
    }
    int64_t sum = 0;
    while (!heap.Empty()) sum += heap.Pop();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kHeapStates);
}
BENCHMARK(BM_Heap)->Unit(benchmark::kMillisecond);

// The reference: a priority queue of (distance, state) pairs; an update
// pushes a second entry and the stale one is skipped when popped.
void BM_PriorityQueue(benchmark::State& state) {
  using Entry = std::pair<float, int>;
  for (auto _ : state) {
    state.PauseTiming();
    std::mt19937 rng(1);
    std::vector<TropicalWeight> d = RandomDistances(&rng);
    state.ResumeTiming();
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (int s = 0; s < kHeapStates; ++s) queue.emplace(d[s].Value(), s);
    for (int s = 0; s < kHeapStates; s += 3) {
      d[s] = d[s].Value() * 0.5F;
      queue.emplace(d[s].Value(), s);
    }
    int64_t sum = 0;
    while (!queue.empty()) {
      const Entry e = queue.top();
      queue.pop();
      if (e.first == d[e.second].Value()) sum += e.second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kHeapStates);
}
BENCHMARK(BM_PriorityQueue)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nlp_fst
