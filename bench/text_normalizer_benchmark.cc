// Characters per second through the text normaliser's request entry
// (TokenizeAndSettings) and the module chain (BrutalTokensToWords) on a
// 100 KB text of the fixture voice, against decoding the same text from
// UTF-8 alone (the reference); and the per-request set-up of the markup
// tokenizer, against tokenising one short sentence with a tokenizer set up
// once (the reference).

#include <memory>
#include <string>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/i18n/utf8_util.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

#ifndef TAVO_TESTDATA_DIR
#define TAVO_TESTDATA_DIR "testdata"
#endif

namespace speech {
namespace tavo {
namespace {

// About 100 KB of words, numbers and punctuation.
std::string Text() {
  std::string text;
  const char* const words[] = {"hello", "world,", "don't",
                               "42",    "it's.",  "caf\xC3\xA9",
                               "ab12",  "(see)",  "\xC3\xA6on"};
  for (int i = 0; text.size() < 100 * 1024; ++i) {
    text += words[i % 9];
    text += i % 7 == 0 ? "\t" : " ";
  }
  return text;
}

// The fixture voice's text normaliser, with an empty voice lexicon.
struct Voice {
  Voice() {
    const std::string dir =
        std::string(TAVO_TESTDATA_DIR) + "/text_normalizer/";
    std::unique_ptr<SimpleFileResource> file(
        SimpleFileResource::Open(dir + "voice.project", FileResource::kRead));
    if (file == nullptr || !project.tree_map().Load(file.get())) return;
    project.set_prefix(dir);
    TreeMap::StringToTreeMap("ActiveLexicon \"unused\" ;", &project.tree_map(),
                             nullptr);
    holder.lexicon_.reset(new CombinedLexicon);
    ok = normalizer.Init(project, &holder, &factory, &factory);
  }
  ProjectFile project;
  ProjectResourceHolder holder;
  FileResourceFactory<SimpleFileResource> factory;
  TextNormalizer normalizer;
  bool ok = false;
};

Voice& TheVoice() {
  static Voice* voice = new Voice;
  return *voice;
}

void BM_DecodeUtf8Reference(benchmark::State& state) {
  const std::string text = Text();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Utf8UnicodeConverter::Utf8ToUnicode(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_DecodeUtf8Reference);

void BM_TokenizeAndRunChain(benchmark::State& state) {
  Voice& voice = TheVoice();
  if (!voice.ok) {
    state.SkipWithError("the fixture voice did not load");
    return;
  }
  markup::Sentence sentence;
  sentence.add_say()->set_text(Text());
  for (auto _ : state) {
    std::unique_ptr<SynthesisOutput> output(
        voice.normalizer.TokenizeAndSettings(&sentence, nullptr));
    voice.normalizer.controller()->Run(output.get());
  }
  state.SetBytesProcessed(state.iterations() * sentence.say(0).text().size());
}
BENCHMARK(BM_TokenizeAndRunChain)->Unit(benchmark::kMillisecond);

void BM_TokenizeShortSentenceReference(benchmark::State& state) {
  Voice& voice = TheVoice();
  TokenizerSorvi tokenizer;
  tokenizer.Setup(voice.holder.params_.get());
  markup::Sentence sentence;
  sentence.add_say()->set_text("hello world");
  for (auto _ : state) {
    std::unique_ptr<LinguisticUtterance> utterance(
        tokenizer.TextStringToTokens(sentence));
    benchmark::DoNotOptimize(utterance.get());
  }
}
BENCHMARK(BM_TokenizeShortSentenceReference);

void BM_TokenizerSetup(benchmark::State& state) {
  Voice& voice = TheVoice();
  for (auto _ : state) {
    TokenizerSorvi tokenizer;
    benchmark::DoNotOptimize(tokenizer.Setup(voice.holder.params_.get()));
  }
}
BENCHMARK(BM_TokenizerSetup);

}  // namespace
}  // namespace tavo
}  // namespace speech
