// Test helpers shared by the tests of the compact containers: record bytes,
// saving through a stdio resource, and opening the same bytes through each
// kind of resource.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_CONTAINER_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_CONTAINER_TEST_UTIL_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/mmap_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace container_test {

// Little-endian 32-bit words as bytes.
inline std::string Le32(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    }
  }
  return bytes;
}

// What `save` writes to a fresh stdio resource opened for writing; fails the
// test when `save` reports failure.
inline std::string SavedBytes(const std::function<bool(FileResource*)>& save) {
  TempFile file("");
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(file.path(), FileResource::kWrite));
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return "";
    EXPECT_TRUE(save(out.get()));
  }
  return file.Read();
}

// The resources a loader meets: a stdio file, a memory-mapped file, and a
// file read whole into memory.
enum class Source { kStdio, kMmap, kMemory };

inline const char* SourceName(Source source) {
  switch (source) {
    case Source::kStdio:
      return "Stdio";
    case Source::kMmap:
      return "Mmap";
    case Source::kMemory:
      return "Memory";
  }
  return "";
}

// Opens `file` for reading as `source`.
inline std::unique_ptr<FileResource> OpenAs(Source source,
                                            const TempFile& file) {
  std::unique_ptr<FileResource> resource;
  switch (source) {
    case Source::kStdio:
      resource.reset(
          SimpleFileResource::Open(file.path(), FileResource::kRead));
      break;
    case Source::kMmap:
      resource.reset(MmapFileResource::Open(file.path(), FileResource::kRead));
      break;
    case Source::kMemory:
      resource.reset(new MemoryFileResourceImpl<SimpleFileResource>);
      if (!resource->Get(file.path(), FileResource::kRead,
                         FileResource::kNoHint)) {
        resource.reset();
      }
      break;
  }
  EXPECT_NE(resource, nullptr) << SourceName(source);
  return resource;
}

}  // namespace container_test
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_CONTAINER_TEST_UTIL_H_
