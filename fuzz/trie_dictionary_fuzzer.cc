// Trie dictionaries (MarisaDictionary) through every resource kind; an
// accepted trie is searched (its image was checked whole when loaded).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_util.h"
#include "fuzz/trie_search.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/marisa_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(
      data, size, [](speech::tavo::FileResource* resource) {
        speech::tavo::MarisaDictionary loaded;
        if (loaded.Load(resource)) {
          tavo_fuzz::SearchTrie(loaded, [](const std::string&) {});
        }
      });
  return 0;
}
