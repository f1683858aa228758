// Evaluating every named context feature on every segment of an utterance,
// as the phonetic unit list does, against the same number of
// evaluations of the cheapest feature ("name"). The positional features walk
// the phrase or the utterance on each call, so the ratio grows with the
// utterance's length.

#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace {

using speech::tavo::LinguisticAttributes;
using speech::tavo::LinguisticItem;
using speech::tavo::LinguisticStream;
using speech::tavo::LinguisticUtterance;
using speech::tavo::TreeMap;
using speech::tavo::Val;

// Voice parameters in the text form that TreeMap::Load reads: phone classes over the eight phones
// that kPhones uses, the word class "to" that every fourth word carries, and the stress values "0"
// and "1" that the syllables get. The resource below is given sizeof minus one bytes, so the
// closing NUL is not part of the text.
const char kParams[] =
    "phone_defs.all { \"a\" \"e\" \"i\" \"o\" \"t\" \"n\" \"s\" \"l\" } ;"
    "phone_defs.vowel { \"a\" \"e\" \"i\" \"o\" } ;"
    "phone_defs.consonant { \"t\" \"n\" \"s\" \"l\" } ;"
    "phone_defs.diphthong { } ;"
    "phone_defs.close { \"i\" } ; phone_defs.nearclose { } ;"
    "phone_defs.closemid { \"e\" \"o\" } ; phone_defs.mid { } ;"
    "phone_defs.openmid { } ; phone_defs.nearopen { } ;"
    "phone_defs.open { \"a\" } ;"
    "phone_defs.front { \"i\" \"e\" } ; phone_defs.nearfront { } ;"
    "phone_defs.central { \"a\" } ; phone_defs.nearback { } ;"
    "phone_defs.back { \"o\" } ;"
    "phone_defs.rounded { \"o\" } ;"
    "phone_defs.unrounded { \"a\" \"e\" \"i\" \"t\" \"n\" \"s\" \"l\" } ;"
    "phone_defs.long { \"a\" \"i\" } ; phone_defs.short { \"e\" \"o\" } ;"
    "phone_defs.labial { } ; phone_defs.dental { } ;"
    "phone_defs.alveolar { \"t\" \"n\" \"s\" \"l\" } ;"
    "phone_defs.stop { \"t\" } ; phone_defs.fricative { \"s\" } ;"
    "phone_defs.approximant { } ; phone_defs.lateral { \"l\" } ;"
    "phone_defs.nasal { \"n\" } ;"
    "phone_defs.obstruent { \"t\" \"s\" } ;"
    "phone_defs.sonorant { \"a\" \"e\" \"i\" \"o\" \"n\" \"l\" } ;"
    "phone_defs.voiced { \"a\" \"e\" \"i\" \"o\" \"n\" \"l\" } ;"
    "phone_defs.unvoiced { \"t\" \"s\" } ;"
    "phone_defs.word_type { \"to\" } ;"
    "phone_defs.coronal { \"t\" \"n\" \"s\" \"l\" } ;"
    "phone_defs.liquid { \"l\" } ;"
    "features.stress { \"0\" \"1\" } ;";

// The yes-or-no classes the voice above does not list, defined empty.
const char* const kEmptyClasses[] = {
    "onset_consonant",     "coda_consonant",
    "schwa_vowels",        "full_vowels",
    "open_syllable_vowel", "closed_syllable_vowel",
    "one_initial",         "three_initial",
    "one_final",           "continuant",
    "retroflex",           "strident",
    "high_vowel",          "low_vowel",
    "semi_vowel",          "lax"};

// The parent's first daughter is set only while it has none, and its last daughter on every call.
// After three children, first_daughter is the first of them and last_daughter the third.
LinguisticItem* Append(LinguisticStream* stream, LinguisticItem* parent,
                       const std::string& name) {
  LinguisticItem* item = stream->Append();
  item->set_val("name", new Val(name));
  // Phrases are top-level items and pass nullptr, so they get no parent link.
  if (parent != nullptr) {
    if (parent->first_daughter() == nullptr) parent->first_daughter(item);
    parent->last_daughter(item);
  }
  return item;
}

// `words` words in phrases of ten between two silence phrases; each word
// has two syllables of two or three phones, every fourth word is "to".
std::unique_ptr<LinguisticUtterance> MakeUtterance(int words) {
  std::unique_ptr<LinguisticUtterance> utt(new LinguisticUtterance);
  // Builds one complete phrase-token-word-syllable-segment chain, every item named "sil", so each
  // level starts and ends with an item. The syllable's stress is "sil" rather than one of the
  // stress values.
  auto silence = [&utt]() {
    LinguisticItem* phrase = Append(&utt->phrases(), nullptr, "sil");
    LinguisticItem* token = Append(&utt->tokens(), phrase, "sil");
    LinguisticItem* word = Append(&utt->words(), token, "sil");
    LinguisticItem* syllable = Append(&utt->syllables(), word, "sil");
    syllable->set_val("stress", new Val("sil"));
    Append(&utt->segments(), syllable, "sil");
  };
  // Four syllable shapes; an empty string marks a missing third phone. Rows of three phones
  // alternate with rows of two, so the two syllables of any word, rows (w+s)%4, always hold five
  // phones. With the two silence segments, 25 words give 127 segments.
  const char* const kPhones[][3] = {
      {"t", "a", "n"}, {"s", "e", ""}, {"l", "i", "s"}, {"n", "o", ""}};
  silence();
  LinguisticItem* phrase = nullptr;
  for (int w = 0; w < words; ++w) {
    // A new phrase opens at words 0, 10, 20 and so on. Word 0 always opens one, so phrase is never
    // null when the first token is appended.
    if (w % 10 == 0) phrase = Append(&utt->phrases(), nullptr, "phrase");
    // Words 3, 7, 11 and so on are named "to", the member of phone_defs.word_type. All other words
    // get distinct names such as "word0".
    const std::string name = w % 4 == 3 ? "to" : "word" + std::to_string(w);
    LinguisticItem* token = Append(&utt->tokens(), phrase, name);
    LinguisticItem* word = Append(&utt->words(), token, name);
    for (int s = 0; s < 2; ++s) {
      const auto& phones = kPhones[(w + s) % 4];
      LinguisticItem* syllable = Append(&utt->syllables(), word, "syl");
      // The first syllable is stressed "1" and the second "0", both listed under features.stress.
      syllable->set_val("stress", new Val(s == 0 ? "1" : "0"));
      for (const char* phone : phones) {
        // Skips the empty third phone of the two-phone shapes.
        if (*phone != '\0') Append(&utt->segments(), syllable, phone);
      }
    }
  }
  silence();
  return utt;
}

std::unique_ptr<LinguisticAttributes> MakeAttributes() {
  // The logger callback is global, so this no-op sink stays in place for the rest of the process.
  speech::tavo::Logger::Instance().SetCallback(
      [](speech::tavo::LogLevel, const char*, const char*) {});
  TreeMap params;
  speech::tavo::MemoryFileResourceImpl<speech::tavo::SimpleFileResource>
      resource(kParams, sizeof(kParams) - 1);
  std::unique_ptr<LinguisticAttributes> attributes(new LinguisticAttributes);
  // On a parse failure the function returns nullptr before the empty classes are added or Init
  // runs.
  if (!params.Load(&resource)) return nullptr;
  // Each name is added as an empty string list under phone_defs before Init, so a yes-or-no
  // feature on these classes finds a definition.
  for (const char* name : kEmptyClasses) {
    params.IOParsePath(std::string("phone_defs.") + name,
                       new Val(std::vector<std::string>()));
  }
  if (!attributes->Init(params)) return nullptr;
  return attributes;
}

// Both benchmarks size their inner loop from this list, so they make the same number of calls per
// segment.
std::vector<std::string> Features(const LinguisticAttributes& attributes) {
  return attributes.FeatureNames();
}

// Every feature on every segment: the work of one utterance.
void BM_AllFeatures(benchmark::State& state) {
  // Set-up runs outside the timed loop. state.range(0) is the number of words: 25, 50 or 100.
  auto attributes = MakeAttributes();
  auto utt = MakeUtterance(static_cast<int>(state.range(0)));
  const std::vector<std::string> features = Features(*attributes);
  // One output string is reused across every call.
  std::string out;
  int evaluations = 0;
  for (auto _ : state) {
    for (const LinguisticItem* segment = utt->segments().head();
         segment != nullptr; segment = segment->next()) {
      for (const std::string& feature : features) {
        // The first feature that fails stops the benchmark and reports that feature's name.
        if (!attributes->CalculateFeature(utt.get(), feature, segment, &out)) {
          state.SkipWithError(("feature failed: " + feature).c_str());
          return;
        }
        ++evaluations;
      }
    }
  }
  // With kIsRate, "evaluations" is divided by the elapsed time, so it reads as evaluations per
  // second.
  state.counters["features_per_segment"] = static_cast<double>(features.size());
  state.counters["evaluations"] =
      benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllFeatures)->Arg(25)->Arg(50)->Arg(100);

// Reference: the same number of evaluations of "name".
void BM_NameOnly(benchmark::State& state) {
  auto attributes = MakeAttributes();
  auto utt = MakeUtterance(static_cast<int>(state.range(0)));
  // Only the count is used. Each segment gets as many calls of "name" as BM_AllFeatures makes, so
  // the time ratio is the extra cost of the other features.
  const size_t count = Features(*attributes).size();
  std::string out;
  int evaluations = 0;
  for (auto _ : state) {
    for (const LinguisticItem* segment = utt->segments().head();
         segment != nullptr; segment = segment->next()) {
      for (size_t i = 0; i < count; ++i) {
        // The result is not checked here.
        attributes->CalculateFeature(utt.get(), "name", segment, &out);
        ++evaluations;
      }
    }
  }
  state.counters["evaluations"] =
      benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NameOnly)->Arg(25)->Arg(50)->Arg(100);

}  // namespace
