// Characters per second through the whole English text-normalisation chain
// of the built default voice (scripts/build-voice.sh; build/voices/en-us or
// $TAVO_VOICE_DIR): tokenisation, token and non-standard-word
// classification, parsing, verbalization, G2P and variants, sentence by
// sentence, on 100 KB of number-rich text (dates, money, times, telephone
// numbers, percentages, measures, ordinals, ranges, letter sequences)
// against 100 KB of plain words (the reference). Read the number-rich
// run's characters per second as a ratio to the plain run's.
// Without the built voice it prints why and measures nothing.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer.h"
#include "speech/tavo/public/virelle_markup.pb.h"

namespace speech {
namespace tavo {
namespace {

// Target size of each generated text.
const size_t kTextBytes = 100 * 1024;

std::string VoiceDir() {
  const char* dir = getenv("TAVO_VOICE_DIR");
  // An unset or empty TAVO_VOICE_DIR falls back to the compiled-in default directory.
  return dir != nullptr && *dir != '\0' ? dir : TAVO_DEFAULT_VOICE_DIR;
}

// Sentences of about kTextBytes in all, made by `next` from a fixed seed.
template <class Next>
std::vector<std::string> Sentences(Next next) {
  // Both generators reseed with the same value, so each text is identical on every run.
  std::mt19937 random(20261212);
  std::vector<std::string> sentences;
  size_t bytes = 0;
  // Stops at the first sentence that brings the total to at least kTextBytes, so the text slightly
  // overshoots. The + 1 counts one separator byte per sentence.
  while (bytes < kTextBytes) {
    sentences.push_back(next(random));
    bytes += sentences.back().size() + 1;
  }
  return sentences;
}

std::string Number(std::mt19937& random, int low, int high) {
  // Both bounds are inclusive.
  return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
}

std::vector<std::string> NumberRich() {
  return Sentences([](std::mt19937& r) {
    // Each of the six templates is equally likely, and each one mixes several number categories in
    // a single sentence, such as a date with money or a telephone number with a time.
    switch (std::uniform_int_distribution<int>(0, 5)(r)) {
      case 0:
        return "On " + Number(r, 1, 12) + "/" + Number(r, 1, 28) + "/" +
               Number(r, 1950, 2030) + " it cost $" + Number(r, 1, 999) + "," +
               Number(r, 100, 999) + "." + Number(r, 10, 99) + ".";
      case 1:
        return "Call (" + Number(r, 200, 999) + ") " + Number(r, 200, 999) +
               "-" + Number(r, 1000, 9999) + " before " + Number(r, 1, 12) +
               ":" + Number(r, 10, 59) + " pm.";
      case 2:
        return "About " + Number(r, 1, 99) + "." + Number(r, 1, 9) +
               "% of the " + Number(r, 2, 500) + " km were sold for £" +
               Number(r, 1, 90) + " million.";
      case 3:
        return "The " + Number(r, 1, 99) + "th report of the BBC covered " +
               Number(r, 1900, 1990) + "-" + Number(r, 1991, 2020) + ".";
      case 4:
        return "It weighed " + Number(r, 1, 99) + " kg, and " +
               Number(r, 2, 9) + "/" + Number(r, 10, 16) + " of it was -" +
               Number(r, 1, 40) + " at " + Number(r, 10, 23) + ":" +
               Number(r, 10, 59) + ".";
      default:
        return "Chapter XIV of volume " + Number(r, 1, 20) + " has " +
               Number(r, 1000, 99999) + " words and " + Number(r, 2, 40) +
               " pages.";
    }
  });
}

std::vector<std::string> PlainWords() {
  const char* const words[] = {"the",   "old",  "house", "stood",  "near",
                               "river", "and",  "many",  "people", "walked",
                               "along", "its",  "green", "banks",  "every",
                               "day",   "with", "their", "small",  "dogs"};
  return Sentences([&words](std::mt19937& r) {
    // Each sentence has 8 to 14 drawn words after "When", with a comma after the middle one. For
    // length 8, the comma follows i = 4, the fifth drawn word.
    std::string sentence = "When";
    const int length = std::uniform_int_distribution<int>(8, 14)(r);
    for (int i = 0; i < length; ++i) {
      sentence += " ";
      sentence += words[std::uniform_int_distribution<int>(0, 19)(r)];
      if (i == length / 2) sentence += ",";
    }
    return sentence + ".";
  });
}

// Swallows every log message so normaliser output does not disturb the benchmark report.
void Quiet(LogLevel, const char*, const char*) {}

// The built voice's text normaliser.
struct Voice {
  Voice() {
    FLAGS_fst_error_fatal = false;
    const std::string dir = VoiceDir() + "/";
    std::unique_ptr<SimpleFileResource> file(
        SimpleFileResource::Open(dir + "voice.project", FileResource::kRead));
    // On a missing or unreadable project, ok stays false and why explains the failure. RunChain
    // then skips instead of measuring.
    if (file == nullptr || !project.tree_map().Load(file.get())) {
      why = "no built voice at " + dir +
            " (run scripts/build-voice.sh, or set TAVO_VOICE_DIR)";
      return;
    }
    project.set_prefix(dir);
    Logger::Instance().SetCallback(Quiet);
    // ok becomes true only if Init succeeds. The holder and both factories are members, so they
    // live as long as the normaliser that Init gives them to.
    ok = normalizer.Init(project, &holder, &params_factory, &lexicon_factory);
    if (!ok) why = "the text normaliser of " + dir + " did not initialise";
  }
  ProjectFile project;
  ProjectResourceHolder holder;
  FileResourceFactory<SimpleFileResource> params_factory;
  FileResourceFactory<MmapFileResource> lexicon_factory;
  TextNormalizer normalizer;
  bool ok = false;
  std::string why;
};

Voice& TheVoice() {
  // Built on first use and never destroyed, so the voice loads only once and is shared by both
  // benchmarks. The loading happens before the first timed loop.
  static Voice* voice = new Voice;
  return *voice;
}

void RunChain(benchmark::State& state,
              const std::vector<std::string>& sentences) {
  Voice& voice = TheVoice();
  if (!voice.ok) {
    state.SkipWithError(voice.why.c_str());
    return;
  }
  // What the host sends along: each text and its lower-case copy.
  std::vector<std::string> lower = sentences;
  for (std::string& text : lower) {
    // Lower-cases byte by byte with std::tolower.
    for (char& c : text) c = static_cast<char>(std::tolower(c));
  }
  int64_t bytes = 0;
  int64_t words = 0;
  // Counts only the sentence bytes, without the separators that Sentences adds to its total.
  for (const std::string& sentence : sentences) bytes += sentence.size();
  for (auto _ : state) {
    for (size_t i = 0; i < sentences.size(); ++i) {
      // The lower-case copy is registered for each sentence before that sentence is normalised.
      Utf8CaseConverterImpBrivoNorix::SetLowercaseMap(sentences[i], lower[i]);
      markup::Sentence markup;
      markup.add_say()->set_text(sentences[i]);
      std::unique_ptr<SynthesisOutput> output(
          voice.normalizer.TokenizeAndSettings(&markup, nullptr));
      // One failing sentence ends the whole benchmark with an error rather than skipping just that
      // sentence.
      if (output == nullptr ||
          !voice.normalizer.controller()->Run(output.get())) {
        state.SkipWithError("a sentence failed");
        return;
      }
      // words keeps growing over all iterations.
      for (const LinguisticItem* w = output->utterance_->words().head();
           w != nullptr; w = w->next()) {
        ++words;
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  // Divides by iterations times bytes, so the counter is words per input character, independent of
  // the iteration count. For example, 20000 words per pass over 102400 bytes gives about 0.195.
  state.counters["words_per_char"] =
      static_cast<double>(words) /
      static_cast<double>(state.iterations() * bytes);
}

void BM_EnglishChain_PlainWordsReference(benchmark::State& state) {
  // A function-level static, so the text is generated once, on the first call, outside the timed
  // loop.
  static const std::vector<std::string> sentences = PlainWords();
  RunChain(state, sentences);
}
BENCHMARK(BM_EnglishChain_PlainWordsReference)->Unit(benchmark::kMillisecond);

void BM_EnglishChain_NumberRich(benchmark::State& state) {
  static const std::vector<std::string> sentences = NumberRich();
  RunChain(state, sentences);
}
BENCHMARK(BM_EnglishChain_NumberRich)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo
}  // namespace speech
