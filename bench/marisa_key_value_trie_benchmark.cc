// Look-ups in a 100000-key key-value trie loaded in place from a
// memory-mapped file, as the lexicons and HMM voices use them.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "word_like_keys.h"

namespace speech {
namespace tavo {
namespace {

constexpr int kNumKeys = 100000;

std::vector<std::string> MakeKeys() { return WordLikeKeys(kNumKeys); }

// A built trie saved to a scratch file and mapped back in.
template <typename T>
class MappedTrie {
 public:
  // Builds the trie inside the inner block, so the built trie and the writing resource are gone
  // before the file is mapped back. The path carries the process id, so two benchmark processes
  // each get their own scratch file.
  explicit MappedTrie(const std::vector<std::string>& keys)
      : path_("/tmp/tavo_kv_trie_bench_" + std::to_string(getpid())) {
    {
      MarisaKeyValueTrie<T> built;
      for (size_t i = 0; i < keys.size(); ++i) {
        // The value is the index times a constant, cast to T. For unsigned short it keeps only the
        // low 16 bits: for i = 1 the product 2654435761 becomes 31153.
        built.Add(keys[i], static_cast<T>(i * 2654435761u));
      }
      built.Build(MarisaDictionary::kDefaultCompression);
      std::unique_ptr<SimpleFileResource> out(
          SimpleFileResource::Open(path_, FileResource::kWrite));
      // When the file cannot be opened for writing, nothing is saved, so the Load below fails and
      // ok() is false.
      if (out != nullptr) built.Save(out.get());
    }
    resource_.reset(MmapFileResource::Open(path_, FileResource::kRead));
    // ok_ is true only if the file mapped and the trie loaded from it.
    ok_ = resource_ != nullptr && trie_.Load(resource_.get());
  }
  // Releases the mapping before deleting the scratch file, which is removed even when building or
  // loading failed.
  ~MappedTrie() {
    resource_.reset();
    remove(path_.c_str());
  }

  bool ok() const { return ok_; }
  const MarisaKeyValueTrie<T>& trie() const { return trie_; }

 private:
  std::string path_;
  std::unique_ptr<FileResource> resource_;
  MarisaKeyValueTrie<T> trie_;
  bool ok_ = false;
};

template <typename T>
void BM_MappedKeyValueTrieGetValue(benchmark::State& state) {
  const std::vector<std::string> keys = MakeKeys();
  MappedTrie<T> mapped(keys);
  if (!mapped.ok()) {
    state.SkipWithError("could not build and map the trie");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    T value = 0;
    benchmark::DoNotOptimize(mapped.trie().GetValue(keys[next], &value));
    benchmark::DoNotOptimize(value);
    // Steps through the keys with stride 7919, wrapping with a single subtraction, which only
    // works while there are more than 7919 keys. For example, 95000 + 7919 = 102919 is past the
    // end, so next becomes 2919.
    next = next + 7919 < keys.size() ? next + 7919 : next + 7919 - keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_MappedKeyValueTrieGetValue, unsigned short);
BENCHMARK_TEMPLATE(BM_MappedKeyValueTrieGetValue, unsigned int);

// Keys that are not stored: the trie answers without touching the values.
void BM_MappedKeyValueTrieMiss(benchmark::State& state) {
  std::vector<std::string> keys = MakeKeys();
  MappedTrie<unsigned int> mapped(keys);
  if (!mapped.ok()) {
    state.SkipWithError("could not build and map the trie");
    return;
  }
  // The keys get a trailing '#' only after the trie was built from the unchanged keys.
  for (std::string& key : keys) key += "#";
  size_t next = 0;
  for (auto _ : state) {
    unsigned int value = 0;
    benchmark::DoNotOptimize(mapped.trie().GetValue(keys[next], &value));
    next = next + 7919 < keys.size() ? next + 7919 : next + 7919 - keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MappedKeyValueTrieMiss);

}  // namespace
}  // namespace tavo
}  // namespace speech
