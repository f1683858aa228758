// Rewrites of 1- to 19-digit numbers through the number-name grammar's
// CARDINAL_NUMBER_NAME rule, against the same rewrites through a one-state
// rule that copies the digits (the cost of compiling, composing and printing
// a string, without the grammar). Read the times as ratios to the copy run.

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/vector_fst.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"
#include "speech/tavo/engine/common/compat/sttable_writer.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {
namespace {

// The generator's grammar with a "COPY" rule added beside it.
const compat::GrmManager& Grammar() {
  static const compat::GrmManager* const manager = [] {
    FLAGS_fst_error_fatal = false;
    auto* result = new compat::GrmManager;
    const std::string path = "/tmp/number_grammar_benchmark.far";
    const std::string command =
        std::string(MAKE_NUMBER_GRAMMAR_PATH) + " " + path;
    SimpleFileResource resource;
    if (std::system(command.c_str()) != 0 ||
        !resource.Get(path, FileResource::kRead, FileResource::kNoHint) ||
        !result->LoadArchive(&resource)) {
      std::abort();
    }
    return result;
  }();
  return *manager;
}

const compat::GrmManager& CopyRule() {
  static const compat::GrmManager* const manager = [] {
    nlp_fst::VectorFst<nlp_fst::StdArc> copy;
    copy.SetStart(copy.AddState());
    copy.SetFinal(0, 0);
    for (int c = '0'; c <= '9'; ++c) {
      copy.AddArc(0, nlp_fst::StdArc(c, c, 0, 0));
    }
    const std::string path = "/tmp/number_grammar_benchmark_copy.far";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      if (!compat::WriteGrammarArchive({{"COPY", &copy}}, &out)) std::abort();
    }
    auto* result = new compat::GrmManager;
    SimpleFileResource resource;
    if (!resource.Get(path, FileResource::kRead, FileResource::kNoHint) ||
        !result->LoadArchive(&resource)) {
      std::abort();
    }
    return result;
  }();
  return *manager;
}

// Numbers of every length from 1 to 19 digits.
const std::vector<std::string>& Numbers() {
  static const std::vector<std::string>* const numbers = [] {
    auto* result = new std::vector<std::string>;
    std::mt19937_64 random(7);
    for (int i = 0; i < 190; ++i) {
      const int length = 1 + i % 19;
      std::string digits(1, static_cast<char>('1' + random() % 9));
      while (static_cast<int>(digits.size()) < length) {
        digits += static_cast<char>('0' + random() % 10);
      }
      result->push_back(digits);
    }
    return result;
  }();
  return *numbers;
}

void Rewrite(benchmark::State& state, const compat::GrmManager& manager,
             const std::string& rule) {
  const std::vector<std::string>& numbers = Numbers();
  size_t i = 0;
  std::string out;
  for (auto _ : state) {
    if (!manager.RewriteBytes(rule, numbers[i], &out)) {
      state.SkipWithError("no rewrite");
      break;
    }
    benchmark::DoNotOptimize(out);
    i = (i + 1) % numbers.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CopyDigits(benchmark::State& state) {
  Rewrite(state, CopyRule(), "COPY");
}
BENCHMARK(BM_CopyDigits);

void BM_CardinalNumberName(benchmark::State& state) {
  Rewrite(state, Grammar(), "CARDINAL_NUMBER_NAME");
}
BENCHMARK(BM_CardinalNumberName);

}  // namespace
}  // namespace tavo
}  // namespace speech

BENCHMARK_MAIN();
