// The check of a serialised trie image at load (CheckMarisaImage) against
// references in the same run: the library mapping the image alone, and one
// look-up of every key. A 100000-key trie of word-like keys built with the
// dictionaries' settings.

#include <sstream>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "marisa.h"
#include "speech/tavo/engine/common/core/marisa_image_check.h"
#include "word_like_keys.h"

namespace speech {
namespace {

constexpr int kNumKeys = 100000;

struct Image {
  std::vector<std::string> keys;
  std::string bytes;

  Image() : keys(WordLikeKeys(kNumKeys)) {
    marisa::Keyset keyset;
    for (const std::string& key : keys) keyset.push_back(key.c_str());
    marisa::Trie trie;
    trie.build(keyset, 5 | MARISA_TEXT_TAIL | MARISA_WEIGHT_ORDER);
    std::ostringstream out;
    marisa::write(out, trie);
    bytes = out.str();
  }
};

const Image& TheImage() {
  static const Image* image = new Image;
  return *image;
}

void BM_CheckImage(benchmark::State& state) {
  const std::string& bytes = TheImage().bytes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckMarisaImage(bytes.data(), bytes.size()));
  }
  state.counters["image_kb"] = bytes.size() / 1024.0;
}
BENCHMARK(BM_CheckImage)->Unit(benchmark::kMillisecond);

// Reference: what the library does on its own to map the image.
void BM_MapImage(benchmark::State& state) {
  const std::string& bytes = TheImage().bytes;
  for (auto _ : state) {
    marisa::Trie trie;
    trie.map(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(trie.num_keys());
  }
}
BENCHMARK(BM_MapImage)->Unit(benchmark::kMillisecond);

// Reference: one look-up of every key in the mapped trie.
void BM_LookUpEveryKey(benchmark::State& state) {
  const Image& image = TheImage();
  marisa::Trie trie;
  trie.map(image.bytes.data(), image.bytes.size());
  marisa::Agent agent;
  for (auto _ : state) {
    for (const std::string& key : image.keys) {
      agent.set_query(key.data(), key.size());
      benchmark::DoNotOptimize(trie.lookup(agent));
    }
  }
}
BENCHMARK(BM_LookUpEveryKey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace speech

BENCHMARK_MAIN();
