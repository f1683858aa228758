// Shrunk-array records (ShrunkArrayStorage). A record does not say how many
// values it holds; its owner does. The input's first two bytes are that
// count, the rest the record: the owner's check (ShrunkArray::Validate) must
// refuse every count the words cannot serve, and every value of an accepted
// count is read, in order and backwards.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage_reads_for_test.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  if (size < 2) return 0;
  const uint32_t count = data[0] | static_cast<uint32_t>(data[1]) << 8;
  tavo_fuzz::ForEachResource(
      data + 2, size - 2, [count](speech::tavo::FileResource* resource) {
        speech::tavo::LoadAndReadEveryValue(resource, count);
      });
  return 0;
}
