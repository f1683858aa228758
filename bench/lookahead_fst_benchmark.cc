// Look-ahead grammars: LookAheadFst on a 10^4-state input look-ahead grammar
// ("compact_low_order_label_densifying_2224_shrunk_array_ilabel_lookahead")
// over a relabeled byte acceptor, against the same answer built arc by arc
// from LookAheadLabel; the accumulator's Sum over 1000-arc states against an
// arc-by-arc log-sum; reading a look-ahead file against reading its wrapped
// compact file.

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fast_log_accumulator.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/lookahead_fst.h"
#include "nlp/fst/lib/register.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace {

using Grammar = StdILabelLookAheadFst<uint16_t, uint16_t>;

constexpr int kStates = 10000;
// Byte labels run from 1 to 256; 0 is kept for epsilon arcs.
constexpr int kBytes = 256;

// Byte arcs to random states and epsilon arcs forward only (no epsilon
// cycle); every tenth state final.
const Grammar& TheGrammar() {
  // The grammar is built as a vector FST and then converted through the registry entry for
  // Grammar's type name.
  static const Grammar* const grammar = [] {
    VectorFst<StdArc> fst;
    std::mt19937 random(5);
    for (int s = 0; s < kStates; ++s) fst.AddState();
    fst.SetStart(0);
    for (int s = 0; s < kStates; ++s) {
      for (int i = 0; i < 4; ++i) {
        const int label = 1 + static_cast<int>(random() % kBytes);
        // Each state gets four byte arcs with weights 0.5, 1.0, 1.5 and 2.0, and a random
        // destination.
        fst.AddArc(s, StdArc(label, label, 0.5F * (i + 1),
                             static_cast<int>(random() % kStates)));
      }
      // Epsilon arcs only go from s to s + 1 and only when s % 3 == 0 (0→1, 3→4, …), so no epsilon
      // cycle can form.
      if (s + 1 < kStates && s % 3 == 0) {
        fst.AddArc(s, StdArc(0, 0, 0.25F, s + 1));
      }
      if (s % 10 == 0) fst.SetFinal(s, 1.0F);
    }
    // A default-constructed Grammar is used only for its Type() string, the key of the registry
    // lookup.
    return static_cast<Grammar*>(FstRegister<StdArc>::Singleton()
                                     ->GetEntry(Grammar().Type())
                                     .converter(fst));
  }();
  return *grammar;
}

// One state reading every byte, relabeled to the grammar's indices on its
// output side and sorted on it.
const VectorFst<StdArc>& ByteAcceptor() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    result->AddState();
    result->AddState();
    result->SetStart(0);
    for (int b = 1; b <= kBytes; ++b) {
      // Each byte b goes from state 0 to 1 with weight 0.01 × b, so b = 200 weighs 2.0.
      result->AddArc(0, StdArc(b, b, 0.01F * b, 1));
    }
    result->SetFinal(1, 0.0F);
    LabelReachable relabeler(TheGrammar().GetAddOn()->First());
    // The false argument relabels the output side, which is why the arc-by-arc reference tests
    // olabel.
    relabeler.Relabel(result, false);
    return result;
  }();
  return *fst;
}

void BM_LookAheadFst(benchmark::State& state) {
  const Grammar& grammar = TheGrammar();
  const VectorFst<StdArc>& bytes = ByteAcceptor();
  std::unique_ptr<Grammar::Matcher> matcher(grammar.InitMatcher(kMatchInput));
  // Prepared once before the loop; each iteration then only sets the grammar state and asks.
  matcher->InitLookAheadFst(bytes);
  int s = 0;
  for (auto _ : state) {
    matcher->SetState(s);
    benchmark::DoNotOptimize(matcher->LookAheadFst(bytes, 0));
    benchmark::DoNotOptimize(matcher->LookAheadWeight());
    // Grammar states are visited in turn, 0 to 9999, then from 0 again.
    s = (s + 1) % kStates;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookAheadFst);

// The reference: every arc asked with LookAheadLabel, reached weights
// log-summed one by one.
void BM_LookAheadArcByArc(benchmark::State& state) {
  const Grammar& grammar = TheGrammar();
  const VectorFst<StdArc>& bytes = ByteAcceptor();
  std::unique_ptr<Grammar::Matcher> matcher(grammar.InitMatcher(kMatchInput));
  int s = 0;
  for (auto _ : state) {
    matcher->SetState(s);
    // The tropical Zero (infinity) is the neutral start of the log-sum.
    double sum = StdArc::Weight::Zero().Value();
    for (ArcIterator<Fst<StdArc>> aiter(bytes, 0); !aiter.Done();
         aiter.Next()) {
      if (matcher->LookAheadLabel(aiter.Value().olabel)) {
        sum = FastLogAccumulator::LogPlus(sum, aiter.Value().weight.Value());
      }
    }
    benchmark::DoNotOptimize(sum);
    s = (s + 1) % kStates;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookAheadArcByArc);

const VectorFst<StdArc>& WideStates() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    std::mt19937 random(3);
    for (int s = 0; s < 10; ++s) result->AddState();
    result->SetStart(0);
    for (int s = 0; s < 10; ++s) {
      // Each of the 10 states gets 1000 self-loops with labels 1..1000 and weights 0 to 4.999 in
      // steps of 0.001.
      for (int i = 0; i < 1000; ++i) {
        result->AddArc(s,
                       StdArc(i + 1, i + 1,
                              0.001F * static_cast<float>(random() % 5000), s));
      }
    }
    return result;
  }();
  return *fst;
}

void BM_AccumulatorSum(benchmark::State& state) {
  const VectorFst<StdArc>& fst = WideStates();
  FastLogAccumulator acc;
  acc.Init(fst);
  int s = 0;
  for (auto _ : state) {
    acc.SetState(s);
    ArcIterator<Fst<StdArc>> aiter(fst, s);
    // Sums arc positions 3 to 996, the same 994 arcs that BM_ArcByArcSum walks from Seek(3) while
    // Position() < 997.
    benchmark::DoNotOptimize(acc.Sum(StdArc::Weight::Zero(), &aiter, 3, 997));
    s = (s + 1) % 10;
  }
}
BENCHMARK(BM_AccumulatorSum);

void BM_ArcByArcSum(benchmark::State& state) {
  const VectorFst<StdArc>& fst = WideStates();
  int s = 0;
  for (auto _ : state) {
    ArcIterator<Fst<StdArc>> aiter(fst, s);
    double sum = StdArc::Weight::Zero().Value();
    for (aiter.Seek(3); aiter.Position() < 997; aiter.Next()) {
      sum = FastLogAccumulator::LogPlus(sum, aiter.Value().weight.Value());
    }
    benchmark::DoNotOptimize(sum);
    s = (s + 1) % 10;
  }
}
BENCHMARK(BM_ArcByArcSum);

std::string Bytes(const Fst<StdArc>& fst) {
  std::ostringstream strm;
  // Writing to memory lets the read benchmarks time parsing only, with no file I/O.
  fst.Write(strm, FstWriteOptions("bench"));
  return strm.str();
}

void ReadBench(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    std::istringstream strm(bytes);
    std::unique_ptr<Fst<StdArc>> fst(
        Fst<StdArc>::Read(strm, FstReadOptions("bench")));
    benchmark::DoNotOptimize(fst.get());
  }
  // Bytes processed is the serialized size times the iteration count.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}

void BM_ReadLookAheadFile(benchmark::State& state) {
  // The grammar is serialized once on the first call, before the timed loop.
  static const std::string bytes = Bytes(TheGrammar());
  ReadBench(state, bytes);
}
BENCHMARK(BM_ReadLookAheadFile);

void BM_ReadWrappedCompactFile(benchmark::State& state) {
  // The compact FST inside the look-ahead grammar is written on its own, so reading it shows the
  // cost of the look-ahead data.
  static const std::string bytes = Bytes(TheGrammar().WrappedFst());
  ReadBench(state, bytes);
}
BENCHMARK(BM_ReadWrappedCompactFile);

}  // namespace
}  // namespace nlp_fst

BENCHMARK_MAIN();
