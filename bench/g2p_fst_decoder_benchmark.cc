// G2P decoding of 8-letter words: a generated G2P FST of about 10^5 arcs
// (85000 random rules of two to four letters plus the 26 letters) against the
// reference of a 26-rule FST, one phoneme per letter, decoding the same words.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"
#include "speech/tavo/engine/phonology/g2p_fst/g2p_rules.h"

namespace speech {
namespace tavo {
namespace {

// Draws from the shared generator, so each call advances the same sequence and the letters
// produced depend on the order of calls.
std::string Letter(std::mt19937* random) {
  return std::string(1, static_cast<char>('a' + (*random)() % 26));
}

// Every letter alone, then `extra` random rules of two to four letters.
std::string Rules(int extra) {
  // The fixed seed makes the rule text, and so the FST, the same on every run.
  std::mt19937 random(7);
  std::string rules;
  for (char c = 'a'; c <= 'z'; ++c) {
    // Each rule line is graphemes, tab, phoneme, tab, weight; for 'c' this gives "c\tpc\t1\n".
    rules += std::string(1, c) + "\tp" + std::string(1, c) + "\t1\n";
  }
  for (int i = 0; i < extra; ++i) {
    std::string graphemes;
    // The draw modulo 3 gives 0 to 2, so a rule has 2, 3 or 4 letters.
    const int length = 2 + static_cast<int>(random() % 3);
    for (int k = 0; k < length; ++k) graphemes += Letter(&random);
    // The phoneme runs from p0 to p59; the weight is 0.5 plus a draw of 0 to 99 divided by 50, so
    // a draw of 75 gives 2.0.
    rules += graphemes + "\tp" + std::to_string(random() % 60) + "\t" +
             std::to_string(0.5 + (random() % 100) / 50.0) + "\n";
  }
  return rules;
}

// Writes the FST to a temporary file so the decoder can load it through a file resource; returns
// null if the file can't be opened or loaded, and the file is unlinked either way.
std::unique_ptr<G2pFstDecoder> Decoder(const std::string& rules) {
  static TreeMap params;
  const auto fst = MakeG2pFst(rules, false);
  char path[] = "/tmp/g2p_benchmark_XXXXXX";
  // mkstemp creates the file under a unique name; the descriptor is closed at once because Write
  // reopens the file by path.
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  fst->Write(std::string(path));
  SimpleFileResource resource;
  auto decoder = std::make_unique<G2pFstDecoder>(params);
  if (!resource.Get(path, FileResource::kRead, FileResource::kNoHint) ||
      !decoder->Load(&resource)) {
    decoder.reset();
  }
  unlink(path);
  return decoder;
}

std::vector<std::string> Words() {
  std::mt19937 random(11);
  std::vector<std::string> words(256);
  for (std::string& word : words) {
    for (int k = 0; k < 8; ++k) word += Letter(&random);
  }
  return words;
}

void Decode(benchmark::State& state, int extra_rules) {
  // With errors not fatal, a failed load reaches the SkipWithError below.
  FLAGS_fst_error_fatal = false;
  const auto decoder = Decoder(Rules(extra_rules));
  if (decoder == nullptr) {
    state.SkipWithError("G2P FST not loaded");
    return;
  }
  const std::vector<std::string> words = Words();
  size_t i = 0;
  for (auto _ : state) {
    std::vector<std::string> phonemes;
    // The index cycles through the 256 words, one decode per iteration, so the items rate is words
    // per second.
    decoder->DecodeSingleBest(words[i++ % words.size()], true, nullptr,
                              &phonemes);
    benchmark::DoNotOptimize(phonemes);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DecodeReferenceLetters(benchmark::State& state) { Decode(state, 0); }
void BM_DecodeLargeRules(benchmark::State& state) { Decode(state, 85000); }

BENCHMARK(BM_DecodeReferenceLetters);
BENCHMARK(BM_DecodeLargeRules);

}  // namespace
}  // namespace tavo
}  // namespace speech

BENCHMARK_MAIN();
