// Bodies of MemoryFileResourceImpl. Include only where a new loader class is
// instantiated; MemoryFileResourceImpl<SimpleFileResource> is instantiated in
// memory_file_resource_impl.cc.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_INL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_INL_H_

#include <new>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"

namespace speech {
namespace tavo {

template <typename Loader>
MemoryFileResourceImpl<Loader>::MemoryFileResourceImpl(const void* buffer,
                                                       int64_t length)
    : MemoryBackedFileResource(static_cast<const uint8_t*>(buffer), length) {
  filename_ = "buffer";
}

template <typename Loader>
MemoryFileResourceImpl<Loader>::~MemoryFileResourceImpl() {
  Release();
}

template <typename Loader>
void MemoryFileResourceImpl<Loader>::Release() {
  if (owns_buffer_) delete[] cursor().buffer();
  owns_buffer_ = false;
  cursor().Reset(nullptr, 0);
}

template <typename Loader>
FileResource* MemoryFileResourceImpl<Loader>::Clone() const {
  MemoryFileResourceImpl* clone =
      new MemoryFileResourceImpl(cursor().buffer(), cursor().length());
  clone->filename_ = filename_;
  return clone;
}

template <typename Loader>
bool MemoryFileResourceImpl<Loader>::Get(const std::string& name, Mode mode,
                                         Hint hint) {
  if (mode != kRead) return false;
  Loader loader;  // Closed when Get returns.
  if (!loader.Get(name, kRead, hint)) return false;
  // Opening an already opened object replaces its data.
  Release();
  filename_.clear();
  const int64_t length = loader.length();
  // Never zero bytes, so that an empty file still gets a block of its own.
  uint8_t* block = length < 0 ? nullptr
                              : new (std::nothrow)
                                    uint8_t[length > 0 ? length : 1];
  if (block == nullptr) {
    TAVO_ERROR("MemoryFileResourceImpl: Failed to allocate %ld buffer",
               static_cast<long>(length));
    return false;
  }
  const int64_t got = loader.read(block, 1, length);
  if (got < length) {
    TAVO_ERROR(
        "MemoryFileResourceImpl: Failed to read entire file read %ld wanted "
        "%ld",
        static_cast<long>(got), static_cast<long>(length));
    delete[] block;
    return false;
  }
  cursor().Reset(block, length);
  owns_buffer_ = true;
  filename_ = name;
  return true;
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_INL_H_
