// Grammar archives: loaded by the grammar manager from in-memory, stdio and
// memory-mapped resources; each rule of a load that succeeds is walked and
// rewrites a short string, as the verbalizers use it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fst_walk.h"
#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/compat/grm_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size,
                             [](speech::tavo::FileResource* resource) {
                               speech::tavo::compat::GrmManager manager;
                               if (!manager.LoadArchive(resource)) return;
                               for (const auto& rule : manager.rules()) {
                                 tavo_fuzz::WalkFst(*rule.second);
                                 std::string out;
                                 manager.RewriteBytes(rule.first, "ab", &out);
                               }
                             });
  return 0;
}
