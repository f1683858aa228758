// Splitting a 1 MB text of short words into pieces.

#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "strings/split.h"

namespace {

std::string MakeText() {
  // The text grows until it reaches 1 MiB, so it can overshoot by up to one word and its gap.
  // Every seventh gap is two spaces, which makes splitting on one space produce empty pieces.
  std::string text;
  const char* words[] = {"alpha", "be", "gamma", "d", "epsilonic"};
  for (int i = 0; text.size() < (1 << 20); ++i) {
    text += words[i % 5];
    text += (i % 7 == 0) ? "  " : " ";
  }
  return text;
}

void BM_StringsSplitToPieces(benchmark::State& state) {
  const std::string text = MakeText();
  for (auto _ : state) {
    std::vector<StringPiece> pieces =
        strings::Split(text, " ", strings::SkipEmpty());
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_StringsSplitToPieces);

void BM_StringsSplitToStrings(benchmark::State& state) {
  const std::string text = MakeText();
  for (auto _ : state) {
    std::vector<std::string> pieces =
        strings::Split(text, " ", strings::SkipEmpty());
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_StringsSplitToStrings);

void BM_SplitString(benchmark::State& state) {
  const std::string text = MakeText();
  for (auto _ : state) {
    std::vector<std::string> pieces =
        speech::tavo::string_utils::SplitString(text, ' ');
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_SplitString);

}  // namespace
