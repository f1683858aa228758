// Trie dictionaries (MarisaDictionary) through every resource kind.
//
// The trie library checks the sizes of its arrays against the bytes but not
// the links inside them, so an accepted trie is not searched here: a search
// of a damaged trie reads wherever its links point.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/marisa_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size,
                             [](speech::tavo::FileResource* resource) {
                               speech::tavo::MarisaDictionary loaded;
                               if (loaded.Load(resource))
                                 (void)loaded.num_keys();
                             });
  return 0;
}
