// Characters per second through tokenising, classifying, parsing and the
// English verbalizer on a number-heavy text, against the same chain without
// the verbalizer (the reference); and cardinal numbers spoken through the
// number grammar (VerbalizeEn::Cardinal), against the same numbers read
// digit by digit (VerbalizeEn::Digits, no grammar). Read the figures as
// ratios to their references.

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_controller.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_fixture.h"

#ifndef TAVO_TESTDATA_DIR
// Used when the build does not define the test data directory; it is then resolved relative to the
// working directory.
#define TAVO_TESTDATA_DIR "testdata"
#endif

namespace speech {
namespace tavo {
namespace {

// The grammar file the external command writes and the project file then names.
const char kGrammarPath[] = "/tmp/verbalize_en_benchmark.far";

// The test voice with its number grammar: the whole chain, and the chain
// without the verbalizer.
struct Voice {
  // If the grammar command fails, the constructor returns early with ok still false, and both
  // benchmark drivers skip with an error. Clearing fst_error_fatal first keeps FST errors during
  // loading from ending the process. The lexicon is built before the chains because both Setup
  // calls take it.
  Voice() {
    FLAGS_fst_error_fatal = false;
    const std::string command =
        std::string(MAKE_NUMBER_GRAMMAR_PATH) + " " + kGrammarPath;
    if (std::system(command.c_str()) != 0) return;
    lexicon =
        verbalize_en_fixture::MakeLexicon(verbalize_en_fixture::ReadWordIds(
            std::string(TAVO_TESTDATA_DIR) +
            "/text_norm/english_verbalizer_word_ids.txt"));
    TreeMap::StringToTreeMap(std::string(verbalize_en_fixture::kDefinitions) +
                                 verbalize_en_fixture::kChain,
                             &params, nullptr);
    // The reference configuration appends a module list naming classification and parsing modules
    // but not VerbalizeEn.
    TreeMap::StringToTreeMap(std::string(verbalize_en_fixture::kDefinitions) +
                                 verbalize_en_fixture::kChain +
                                 "text_norm.modules { \"ClassifyTokensBasic\" "
                                 "\"ClassifyNAWRegexp\" \"ParseNAWRegexp\" } ;",
                             &reference_params, nullptr);
    // Points TextNormNumberGrammar at the grammar file written above, through the project's tree
    // map that LoadSpecializedData receives.
    TreeMap::StringToTreeMap(
        std::string("TextNormNumberGrammar \"@") + kGrammarPath + "\" ;",
        &project.tree_map(), nullptr);
    // The && chain stops at the first failing step, leaving ok false.
    ok = tokenizer.Setup(&params) && chain.Setup(&params, lexicon.get()) &&
         chain.LoadSpecializedData(&project, &factory, nullptr) &&
         reference.Setup(&reference_params, lexicon.get());
    // The cast yields null when no VerbalizeEn module is found, or when it is of another type;
    // SpeakNumbers needs this pointer.
    const TextNormalizerModule* module = chain.Find("VerbalizeEn");
    verbalizer = dynamic_cast<const VerbalizeEn*>(module);
    ok = ok && verbalizer != nullptr;
  }
  std::unique_ptr<CombinedLexicon> lexicon;
  TreeMap params;
  TreeMap reference_params;
  ProjectFile project;
  FileResourceFactory<SimpleFileResource> factory;
  TokenizerSorvi tokenizer;
  TextNormalizerController chain;
  TextNormalizerController reference;
  const VerbalizeEn* verbalizer = nullptr;
  bool ok = false;
};

Voice& TheVoice() {
  // Constructed on first use and never freed. Each driver calls it before its timing loop, so
  // running the grammar command and loading the voice are never timed.
  static Voice* voice = new Voice;
  return *voice;
}

// About 20 KB of dates, amounts and numbers between words.
std::string Text() {
  // All 16 pieces are used in turn. Each piece is followed by a space until the text reaches 20 ×
  // 1024 bytes, so the result is slightly over 20480 bytes.
  const char* const pieces[] = {
      "on",     "3/14/2025", "it",         "cost",     "$1,234.50", "and",
      "12,345", "on",        "12/25/1999", "it",       "cost",      "$7",
      "and",    "98",        "and",        "2,000,001"};
  std::string text;
  for (int i = 0; text.size() < 20 * 1024; ++i) {
    text += pieces[i % 16];
    text += ' ';
  }
  return text;
}

void RunChain(benchmark::State& state, bool verbalize) {
  Voice& voice = TheVoice();
  if (!voice.ok) {
    state.SkipWithError("the test voice did not load");
    return;
  }
  markup::Sentence sentence;
  sentence.add_say()->set_text(Text());
  // The only difference between the two chain benchmarks is which controller runs.
  const TextNormalizerController& chain =
      verbalize ? voice.chain : voice.reference;
  for (auto _ : state) {
    // A fresh output on each iteration, with tokenizing inside the loop, so both the reference and
    // the verbalizing runs include tokenizing.
    std::unique_ptr<SynthesisOutput> output(new SynthesisOutput);
    output->utterance_ = voice.tokenizer.TextStringToTokens(sentence);
    // A failing chain stops the loop at once, so a broken run reports an error instead of a rate.
    if (!chain.Run(output.get())) {
      state.SkipWithError("the chain failed");
      break;
    }
  }
  // Bytes of input text per iteration, so the reported rate is characters per second.
  state.SetBytesProcessed(state.iterations() * sentence.say(0).text().size());
}

void BM_TokenizeClassifyParseReference(benchmark::State& state) {
  RunChain(state, false);
}
BENCHMARK(BM_TokenizeClassifyParseReference)->Unit(benchmark::kMillisecond);

void BM_TokenizeClassifyParseVerbalize(benchmark::State& state) {
  RunChain(state, true);
}
BENCHMARK(BM_TokenizeClassifyParseVerbalize)->Unit(benchmark::kMillisecond);

// Numbers of 1 to 19 digits.
const std::vector<long long>& Numbers() {
  // Built once, with a fixed seed, so every run speaks the same sequence of numbers.
  static const std::vector<long long>* const numbers = [] {
    auto* result = new std::vector<long long>;
    std::mt19937_64 random(7);
    for (int i = 0; i < 190; ++i) {
      // The leading digit is 1 to 9, and the inner loop adds i % 19 more digits, giving 1 + i % 19
      // digits in all. For example, i = 2 gives 3 digits. Across 190 numbers this makes ten
      // numbers of each length from 1 to 19.
      long long number = 1 + static_cast<long long>(random() % 9);
      for (int d = 1; d < 1 + i % 19; ++d) {
        number = number * 10 + static_cast<long long>(random() % 10);
      }
      result->push_back(number);
    }
    return result;
  }();
  return *numbers;
}

void SpeakNumbers(benchmark::State& state, bool grammar) {
  Voice& voice = TheVoice();
  if (!voice.ok) {
    state.SkipWithError("the test voice did not load");
    return;
  }
  const std::vector<long long>& numbers = Numbers();
  // Each iteration speaks one number, cycling through all 190 numbers and wrapping back to the
  // first.
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grammar
                                 ? voice.verbalizer->Cardinal(numbers[i], true)
                                 : voice.verbalizer->Digits(numbers[i], true));
    i = (i + 1) % numbers.size();
  }
  // One number per iteration, so the rate is numbers per second; compare the two benchmarks as a
  // ratio.
  state.SetItemsProcessed(state.iterations());
}

void BM_DigitWordsReference(benchmark::State& state) {
  SpeakNumbers(state, false);
}
BENCHMARK(BM_DigitWordsReference);

void BM_CardinalRewrites(benchmark::State& state) { SpeakNumbers(state, true); }
BENCHMARK(BM_CardinalRewrites);

}  // namespace
}  // namespace tavo
}  // namespace speech
