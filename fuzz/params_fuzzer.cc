// Parameter text: TreeMap::Load through every resource kind, then the map is
// printed and searched the way the engine reads its settings.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(
      data, size, [](speech::tavo::FileResource* resource) {
        speech::tavo::TreeMap map;
        if (map.Load(resource)) {
          (void)map.ToString();
          for (const char* path : {"a", "a.b", "text_norm.modules", "ref",
                                   "EngineParamsFile", ".", "a..b"}) {
            if (map.dot_contains(path)) (void)map.dot_val(path)->ToString();
            (void)map.flag(path);
          }
        }
        // The token reader of the text voice files reads the same bytes.
        resource->rewind();
        for (int i = 0; i < 10000 && !resource->eof(); ++i) {
          speech::tavo::file_utils::GetToken(resource);
        }
      });
  return 0;
}
