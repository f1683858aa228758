// Compose of two 10^4-state transducers: operand 2 as a vector FST against
// the same transducer as a compact low-order FST over the shrunk-array
// store, each with the sequence and the match filter. The counter "visited"
// is the number of composed states (all of them are expanded). Read the
// times as ratios to the vector/sequence run.
//
// Both operands are chains whose labelled arcs lead from state s to s + 1,
// with epsilon self-loops on the matched side (operand 1 inserts, operand 2
// deletes), so the composed states are pairs (s, s) with their filter
// states.

#include <random>

#include "benchmark/benchmark.h"
#include "compose_run.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compose.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

constexpr int kStates = 10000;

// Operand 1: 4 arcs per state, output labels 1 to 30, sorted on them; an
// output-epsilon self-loop at every third state.
const VectorFst<StdArc>& Operand1() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    std::mt19937 random(3);
    for (int s = 0; s < kStates; ++s) result->AddState();
    result->SetStart(0);
    for (int s = 0; s + 1 < kStates; ++s) {
      if (s % 3 == 0) result->AddArc(s, StdArc(7, 0, 0.25F, s));
      int label = 0;
      for (int a = 0; a < 4; ++a) {
        label += 1 + static_cast<int>(random() % 7);
        result->AddArc(s,
                       StdArc(1 + static_cast<int>(random() % 200), label,
                              static_cast<float>(random() % 16) / 8.0F, s + 1));
      }
    }
    result->SetFinal(kStates - 1, 0);
    return result;
  }();
  return *fst;
}

// Operand 2: every input label 1 to 30 at every state, sorted, so that no
// path dies, with labels and weights the low-order compactor holds exactly;
// an input-epsilon self-loop at every fourth state.
const VectorFst<StdArc>& Operand2() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    std::mt19937 random(5);
    for (int s = 0; s < kStates; ++s) result->AddState();
    result->SetStart(0);
    for (int s = 0; s + 1 < kStates; ++s) {
      if (s % 4 == 0) result->AddArc(s, StdArc(0, 9, 0.5F, s));
      for (int label = 1; label <= 30; ++label) {
        result->AddArc(s,
                       StdArc(label, 1 + static_cast<int>(random() % 250),
                              static_cast<float>(random() % 16) / 8.0F, s + 1));
      }
    }
    result->SetFinal(kStates - 1, 0);
    return result;
  }();
  return *fst;
}

const StdCompactLowOrderShrunkArrayFst& CompactOperand2() {
  static const auto* const fst =
      new StdCompactLowOrderShrunkArrayFst(Operand2());
  return *fst;
}

void RunCompose(benchmark::State& state, const Fst<StdArc>& fst2, int filter) {
  bench::RunCompose(state, Operand1(), fst2, filter);
}

void BM_ComposeVectorSequence(benchmark::State& state) {
  RunCompose(state, Operand2(), kComposeSequenceFilter);
}
void BM_ComposeVectorMatch(benchmark::State& state) {
  RunCompose(state, Operand2(), kComposeMatchFilter);
}
void BM_ComposeCompactSequence(benchmark::State& state) {
  RunCompose(state, CompactOperand2(), kComposeSequenceFilter);
}
void BM_ComposeCompactMatch(benchmark::State& state) {
  RunCompose(state, CompactOperand2(), kComposeMatchFilter);
}

BENCHMARK(BM_ComposeVectorSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeVectorMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeCompactSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeCompactMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
