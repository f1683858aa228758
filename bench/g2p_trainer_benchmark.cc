// The G2P trainer and the FSTs it makes.
//
// Training: 3000 generated words of a small spelling system ("ph" is f, "x"
// is k s, a final e is silent, vowels long before a final e) through the
// whole trainer, against the reference of reading the same pairs.
//
// Decoding: English words through the trained FST of the real dictionary,
// named by the environment variable TAVO_G2P_FST (the build stage's
// g2p.fst; the benchmark is skipped without it), against the reference of
// a 26-rule FST, one phoneme per letter, decoding the same words.

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/flags.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"
#include "speech/tavo/voice_build/g2p_trainer.h"

namespace speech {
namespace tavo {
namespace {

// The phones of a generated spelling.
std::string PhonesOf(const std::string& word) {
  std::string phones;
  const auto add = [&phones](const std::string& phone) {
    phones += (phones.empty() ? "" : " ") + phone;
  };
  const bool silent_e = word.size() > 2 && word.back() == 'e';
  const size_t end = silent_e ? word.size() - 1 : word.size();
  for (size_t i = 0; i < end; ++i) {
    const char c = word[i];
    if (c == 'p' && i + 1 < end && word[i + 1] == 'h') {
      add("f");
      ++i;
    } else if (c == 'x') {
      add("k s");
    } else if (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u') {
      const bool long_vowel = silent_e && i + 2 == end;
      add(std::string(1, c) + (long_vowel ? "y" : "h"));
    } else {
      add(std::string(1, c));
    }
  }
  return phones;
}

std::string PairsText() {
  std::mt19937 random(5);
  const std::string consonants = "bcdfghklmnprstvxz";
  const std::string vowels = "aeiou";
  std::string text;
  for (int w = 0; w < 3000; ++w) {
    std::string word;
    const int syllables = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < syllables; ++s) {
      if (random() % 5 == 0) word += "ph";
      word += consonants[random() % consonants.size()];
      word += vowels[random() % vowels.size()];
      word += consonants[random() % consonants.size()];
    }
    if (random() % 3 == 0) word += "e";
    text += word + "\t" + PhonesOf(word) + "\n";
  }
  return text;
}

void BM_ReadPairsReference(benchmark::State& state) {
  const std::string text = PairsText();
  for (auto _ : state) {
    std::vector<G2pPair> pairs;
    int skipped = 0;
    ReadG2pPairs(text, "pairs", &pairs, &skipped);
    benchmark::DoNotOptimize(pairs);
  }
}

void BM_TrainG2pFst(benchmark::State& state) {
  std::vector<G2pPair> pairs;
  int skipped = 0;
  ReadG2pPairs(PairsText(), "pairs", &pairs, &skipped);
  for (auto _ : state) {
    G2pTrainingStats stats;
    const auto fst = TrainG2pFst(pairs, G2pTrainerOptions(), &stats);
    if (fst == nullptr) {
      state.SkipWithError("training failed");
      return;
    }
    benchmark::DoNotOptimize(fst);
  }
}

const char* const kWords[] = {
    "telephone", "synthesis", "weather",  "tomorrow", "brightly",
    "physics",   "boxes",     "engine",   "reading",  "quickly",
    "mountain",  "language",  "stations", "photo",    "question",
    "wonderful", "plastic",   "computer", "greeting", "yesterday"};

std::unique_ptr<G2pFstDecoder> LoadDecoder(const std::string& bytes) {
  static const TreeMap params;
  MemoryFileResourceImpl<SimpleFileResource> resource(
      bytes.data(), static_cast<int64_t>(bytes.size()));
  auto decoder = std::make_unique<G2pFstDecoder>(params);
  if (!decoder->Load(&resource)) decoder.reset();
  return decoder;
}

void Decode(benchmark::State& state, const G2pFstDecoder* decoder) {
  if (decoder == nullptr) {
    state.SkipWithError("G2P FST not loaded (set TAVO_G2P_FST)");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> phonemes;
    decoder->DecodeSingleBest(kWords[i++ % (sizeof(kWords) / sizeof(*kWords))],
                              true, nullptr, &phonemes);
    benchmark::DoNotOptimize(phonemes);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeReferenceLetters(benchmark::State& state) {
  FLAGS_fst_error_fatal = false;
  std::string rules;
  for (char c = 'a'; c <= 'z'; ++c) {
    rules += std::string(1, c) + "\tp" + std::string(1, c) + "\t1\n";
  }
  const auto fst = MakeG2pFst(rules, false);
  std::ostringstream file;
  fst->Write(file, nlp_fst::FstWriteOptions("g2p", true, true, true, true));
  const auto decoder = LoadDecoder(file.str());
  Decode(state, decoder.get());
}

void BM_DecodeRealFst(benchmark::State& state) {
  FLAGS_fst_error_fatal = false;
  const char* path = std::getenv("TAVO_G2P_FST");
  std::string bytes;
  std::unique_ptr<SimpleFileResource> file(
      path != nullptr ? SimpleFileResource::Open(path, FileResource::kRead)
                      : nullptr);
  if (file != nullptr) file->ReadToString(&bytes, -1);
  const auto decoder = bytes.empty() ? nullptr : LoadDecoder(bytes);
  Decode(state, decoder.get());
}

BENCHMARK(BM_ReadPairsReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainG2pFst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeReferenceLetters);
BENCHMARK(BM_DecodeRealFst);

}  // namespace
}  // namespace tavo
}  // namespace speech

BENCHMARK_MAIN();
