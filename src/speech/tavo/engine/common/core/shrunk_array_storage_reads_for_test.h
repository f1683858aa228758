// What an owner of a shrunk-array record read from outside does with it, for
// the damaged-input tests and the fuzz target: load it, check its words
// against the owner's value count, and read every value in order and
// backwards.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_READS_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_READS_FOR_TEST_H_

#include <cstdint>
#include <memory>

#include "codec/shrunk_array.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage.h"

namespace speech {
namespace tavo {

// False when the record does not load or cannot serve `count` values.
inline bool LoadAndReadEveryValue(FileResource* resource, uint32_t count) {
  ShrunkArrayStorage loaded;
  if (!loaded.Load(resource)) return false;
  // The owner checks its value count before reading.
  if (!ShrunkArray::Validate(loaded.values(), loaded.size(),
                             loaded.decode_key(), count)) {
    return false;
  }
  std::unique_ptr<ShrunkArray::Reader> reader(ShrunkArray::NewReader());
  reader->Bind(loaded.values(), loaded.decode_key());
  for (uint32_t i = 0; i < count; ++i) {
    (void)reader->Get(i);
    (void)reader->SharedGet(count - 1 - i);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_READS_FOR_TEST_H_
