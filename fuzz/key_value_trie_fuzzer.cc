// Key-value tries (MarisaKeyValueTrie) through every resource kind; the
// input's first byte picks 16-bit (even) or 32-bit (odd) values, the rest is
// the record. An accepted trie is searched and each key's value read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "fuzz/trie_search.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"

namespace {

template <typename T>
void Load(speech::tavo::FileResource* resource) {
  speech::tavo::MarisaKeyValueTrie<T> loaded;
  if (!loaded.Load(resource)) return;
  tavo_fuzz::SearchTrie(loaded, [&loaded](const std::string& key) {
    T value = 0;
    (void)loaded.GetValue(key, &value);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  if (size < 1) return 0;
  const bool wide = (data[0] & 1) != 0;
  tavo_fuzz::ForEachResource(data + 1, size - 1,
                             [wide](speech::tavo::FileResource* resource) {
                               if (wide) {
                                 Load<unsigned int>(resource);
                               } else {
                                 Load<unsigned short>(resource);
                               }
                             });
  return 0;
}
