// Searches of an accepted trie dictionary the way its users search it: every
// key id restored (up to a bound, so that one input stays fast) and looked up
// again, and a few keys that may be missing.
#ifndef FUZZ_TRIE_SEARCH_H_
#define FUZZ_TRIE_SEARCH_H_

#include <algorithm>
#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/marisa_dictionary.h"

namespace tavo_fuzz {

// Calls `found(key)` for each restored key.
template <typename Found>
void SearchTrie(const speech::tavo::MarisaDictionary& trie, Found found) {
  constexpr uint32_t kMaxKeys = 4096;
  const uint32_t n = std::min(trie.num_keys(), kMaxKeys);
  for (uint32_t id = 0; id < n; ++id) {
    std::string key;
    if (trie.RestoreKey(id, &key)) {
      (void)trie.Lookup(key);
      found(key);
    }
  }
  for (const char* key : {"", "a", "the", "abcabc"}) (void)trie.Lookup(key);
}

}  // namespace tavo_fuzz

#endif  // FUZZ_TRIE_SEARCH_H_
