// Characters per second through token classification, regular-expression
// classification of non-standard words (the fixture voice's classes) and
// their parsing, on a number-rich 100 KB text. The reference is building
// the same token stream alone: the ratio of the two rates is the figure.

#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/naw_fixture.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_tokens_basic.h"
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"

namespace speech {
namespace tavo {
namespace {

// The words of a number-rich text of about 100 KB.
std::vector<std::string> MakeWords(size_t* chars) {
  const char* const pieces[] = {
      "On",      "12/05/2010", "the",  "hello",  "XIV",    "read", "$3.5",
      "million", "for",        "007",  "12,345", "people", "at",   "10:30",
      "pm",      "(0)20-7946", "0018", "NATO",   "Feb",    "3",    "1.5",
      "kg",      "MCMXCIV's",  "hmm",  "5-7",    "%",      "word", "abc12"};
  std::vector<std::string> words;
  *chars = 0;
  for (size_t i = 0; *chars < 100 * 1024; ++i) {
    words.push_back(pieces[i % (sizeof(pieces) / sizeof(pieces[0]))]);
    *chars += words.back().size() + 1;
  }
  return words;
}

SynthesisOutput* MakeStream(const std::vector<std::string>& words) {
  static const std::vector<const char*> fillers(1 << 20, " ");
  return classify_test::MakeOutput(words, fillers);
}

void BM_BuildTokenStream(benchmark::State& state) {
  size_t chars = 0;
  const std::vector<std::string> words = MakeWords(&chars);
  for (auto _ : state) {
    std::unique_ptr<SynthesisOutput> output(MakeStream(words));
    benchmark::DoNotOptimize(output.get());
  }
  state.SetBytesProcessed(state.iterations() * chars);
}
BENCHMARK(BM_BuildTokenStream)->Unit(benchmark::kMillisecond);

void BM_ClassifyAndParse(benchmark::State& state) {
  size_t chars = 0;
  const std::vector<std::string> words = MakeWords(&chars);
  TreeMap params;
  for (const char* line : naw_fixture::kParams) {
    TreeMap::StringToTreeMap(line, &params, nullptr);
  }
  CombinedLexicon voice;
  classify_test::FillVoiceLexicon(&voice);
  ClassifyTokensBasic tokens(&params, &voice);
  ClassifyNAWRegexp classes(&params, &voice);
  ParseNAWRegexp parser(&params, &voice);
  if (!tokens.Setup() || !classes.Setup() || !parser.Setup()) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<SynthesisOutput> output(MakeStream(words));
    tokens.Run(output.get());
    classes.Run(output.get());
    parser.Run(output.get());
    benchmark::DoNotOptimize(output.get());
  }
  state.SetBytesProcessed(state.iterations() * chars);
}
BENCHMARK(BM_ClassifyAndParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo
}  // namespace speech
