// Bit vectors: Load through every resource kind, LoadMemoryMapped where the
// resource is memory-backed, then every bit is read and the vector grown.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/file_resource.h"

namespace {

void Use(speech::tavo::BitVector* vector) {
  uint32_t ones = 0;
  for (uint32_t i = 0; i < vector->size(); ++i) ones += vector->get(i);
  (void)ones;
  speech::tavo::BitVector copy(*vector);
  copy.resize(copy.size() + 40, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(data, size,
                             [](speech::tavo::FileResource* resource) {
                               speech::tavo::BitVector loaded;
                               if (loaded.Load(resource)) Use(&loaded);
                               if (!resource->is_memory_mapped()) return;
                               resource->rewind();
                               speech::tavo::BitVector mapped;
                               if (mapped.LoadMemoryMapped(resource))
                                 Use(&mapped);
                             });
  return 0;
}
