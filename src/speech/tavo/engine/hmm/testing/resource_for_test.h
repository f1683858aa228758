// File resources over test bytes, in the three forms voice readers meet:
// a stdio file, an in-memory (mapped) buffer, and a mapped buffer whose first
// byte lies 2 bytes past a 4-byte boundary.
#ifndef SPEECH_TAVO_ENGINE_HMM_TESTING_RESOURCE_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_HMM_TESTING_RESOURCE_FOR_TEST_H_

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {

enum class ResourceKind { kStdio, kMapped, kMappedMisaligned };

inline const char* ResourceKindName(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::kStdio:
      return "stdio";
    case ResourceKind::kMapped:
      return "mapped";
    case ResourceKind::kMappedMisaligned:
      return "mapped+2";
  }
  return "";
}

constexpr ResourceKind kAllResourceKinds[] = {ResourceKind::kStdio,
                                              ResourceKind::kMapped,
                                              ResourceKind::kMappedMisaligned};

// A readable resource over a copy of `bytes`; the object keeps the bytes
// alive as long as it lives.
class TestResource {
 public:
  TestResource(const std::string& bytes, ResourceKind kind) {
    if (kind == ResourceKind::kStdio) {
      temp_ = std::make_unique<TempFile>(bytes);
      resource_.reset(
          SimpleFileResource::Open(temp_->path(), FileResource::kRead));
      return;
    }
    const size_t shift = kind == ResourceKind::kMappedMisaligned ? 2 : 0;
    // uint32_t storage starts 4-byte aligned.
    words_.assign((bytes.size() + shift) / 4 + 1, 0);
    char* start = reinterpret_cast<char*>(words_.data()) + shift;
    if (!bytes.empty()) memcpy(start, bytes.data(), bytes.size());
    resource_ = std::make_unique<MemoryFileResourceImpl<SimpleFileResource>>(
        start, static_cast<int64_t>(bytes.size()));
  }

  FileResource* get() const { return resource_.get(); }

 private:
  std::unique_ptr<TempFile> temp_;
  std::vector<uint32_t> words_;
  std::unique_ptr<FileResource> resource_;
};

// Little-endian payload bytes built value by value.
class PayloadBytes {
 public:
  template <typename T>
  PayloadBytes& Add(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    return *this;
  }
  template <typename T>
  PayloadBytes& AddAll(const std::vector<T>& values) {
    for (const T& value : values) Add(value);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Runs `write` on a fresh writable stdio file and returns what it wrote;
// `*ok` receives the writer's result.
inline std::string WriteToBytes(const std::function<bool(FileResource*)>& write,
                                bool* ok = nullptr) {
  TempFile temp("");
  bool result = false;
  {
    std::unique_ptr<SimpleFileResource> out(
        SimpleFileResource::Open(temp.path(), FileResource::kWrite));
    EXPECT_NE(out, nullptr);
    if (out != nullptr) result = write(out.get());
  }
  if (ok != nullptr) *ok = result;
  return temp.Read();
}

// The payload `pools.Save` writes.
template <typename Pools>
std::string SavePools(const Pools& pools, bool has_me) {
  bool ok = false;
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return pools.Save(file, has_me); }, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_TESTING_RESOURCE_FOR_TEST_H_
