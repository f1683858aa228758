// The grammar manager: RewriteBytes through a rule of about 10^4 arcs stored
// as a vector FST against the same rule as a compact low-order FST (the
// counter "strings" makes the rate strings per second), and LoadArchive of
// an archive of 10^6 arcs from an in-memory resource against LoadFst of the
// same FST as a plain FST file. Read the times as ratios within each pair.
//
// The rule: 400 states in a ring, each with the 26 lower-case letters to
// upper-case ones (every input is accepted, so every rewrite composes the
// whole string), weights that the low-order compactor holds exactly.

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/low_order_compact_fst.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/compact_fst.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace {

using nlp_fst::StdArc;
using nlp_fst::VectorFst;
using speech::tavo::compat::GrmManager;
using MemoryResource =
    speech::tavo::MemoryFileResourceImpl<speech::tavo::SimpleFileResource>;

constexpr int kRuleStates = 400;

// The loaders' info lines would fill the report: drop every engine message.
void Quiet(speech::tavo::LogLevel, const char*, const char*) {}
const bool kQuiet = [] {
  speech::tavo::Logger::Instance().SetCallback(&Quiet);
  return true;
}();
constexpr int kStringLength = 24;

VectorFst<StdArc> Rule() {
  VectorFst<StdArc> fst;
  std::mt19937 random(7);
  for (int s = 0; s < kRuleStates; ++s) fst.AddState();
  fst.SetStart(0);
  for (int s = 0; s < kRuleStates; ++s) {
    for (int c = 'a'; c <= 'z'; ++c) {
      const int next = (s + 1 + static_cast<int>(random() % 5)) % kRuleStates;
      fst.AddArc(
          s, StdArc(c, c - 32, static_cast<float>(random() % 8) / 4.0F, next));
    }
    fst.SetFinal(s, 0);
  }
  return fst;
}

std::string ArchiveOf(
    const std::vector<speech::tavo::compat::ArchiveEntry>& entries) {
  std::ostringstream strm;
  if (!speech::tavo::compat::WriteGrammarArchive(entries, &strm)) return "";
  return strm.str();
}

const GrmManager& Manager() {
  static const GrmManager* const manager = [] {
    const VectorFst<StdArc> rule = Rule();
    const nlp_fst::StdCompactLowOrderFst compact(rule);
    const std::string bytes =
        ArchiveOf({{"vector", &rule}, {"compact", &compact}});
    auto* result = new GrmManager;
    MemoryResource resource(bytes.data(), static_cast<int64_t>(bytes.size()));
    result->LoadArchive(&resource);  // A rule missing shows in the run.
    return result;
  }();
  return *manager;
}

std::vector<std::string> Inputs() {
  std::mt19937 random(11);
  std::vector<std::string> inputs(64);
  for (std::string& input : inputs) {
    for (int i = 0; i < kStringLength; ++i) {
      input.push_back(static_cast<char>('a' + random() % 26));
    }
  }
  return inputs;
}

void RewriteThrough(benchmark::State& state, const char* rule) {
  const GrmManager& manager = Manager();
  if (manager.GetRule(rule) == nullptr) {
    state.SkipWithError("rule not loaded");
    return;
  }
  state.SetLabel(manager.GetRule(rule)->Type());
  const std::vector<std::string> inputs = Inputs();
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    if (!manager.RewriteBytes(rule, inputs[i++ % inputs.size()], &out)) {
      state.SkipWithError("no rewrite");
      return;
    }
    benchmark::DoNotOptimize(out);
  }
  state.counters["strings"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RewriteBytesVectorRule(benchmark::State& state) {
  RewriteThrough(state, "vector");
}
BENCHMARK(BM_RewriteBytesVectorRule);

void BM_RewriteBytesCompactRule(benchmark::State& state) {
  RewriteThrough(state, "compact");
}
BENCHMARK(BM_RewriteBytesCompactRule);

// 10^5 states of 10 sorted arcs.
const VectorFst<StdArc>& Large() {
  static const VectorFst<StdArc>* const fst = [] {
    auto* result = new VectorFst<StdArc>;
    constexpr int kStates = 100000;
    for (int s = 0; s < kStates; ++s) result->AddState();
    result->SetStart(0);
    for (int s = 0; s < kStates; ++s) {
      for (int a = 1; a <= 10; ++a) {
        result->AddArc(s, StdArc(a, a, 0, (s + a) % kStates));
      }
    }
    result->SetFinal(kStates - 1, 0);
    return result;
  }();
  return *fst;
}

void BM_LoadArchive(benchmark::State& state) {
  const std::string bytes = ArchiveOf({{"large", &Large()}});
  for (auto _ : state) {
    MemoryResource resource(bytes.data(), static_cast<int64_t>(bytes.size()));
    GrmManager manager;
    if (!manager.LoadArchive(&resource)) {
      state.SkipWithError("load failed");
      return;
    }
  }
}
BENCHMARK(BM_LoadArchive)->Unit(benchmark::kMillisecond);

void BM_LoadFstReference(benchmark::State& state) {
  std::ostringstream strm;
  Large().Write(strm, nlp_fst::FstWriteOptions("large"));
  const std::string bytes = strm.str();
  for (auto _ : state) {
    MemoryResource resource(bytes.data(), static_cast<int64_t>(bytes.size()));
    std::unique_ptr<nlp_fst::Fst<StdArc>> fst(
        speech::tavo::compat::LoadFst(&resource));
    if (fst == nullptr) {
      state.SkipWithError("load failed");
      return;
    }
  }
}
BENCHMARK(BM_LoadFstReference)->Unit(benchmark::kMillisecond);

}  // namespace
