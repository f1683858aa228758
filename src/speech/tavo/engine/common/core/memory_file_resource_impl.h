// A FileResource over a block of memory: either a block the caller already
// holds (and keeps alive, and frees afterwards), or a whole file that Get
// reads into a block of its own through a temporary `Loader` resource.
//
// The loader class must offer Get for reading, length() and read(). This
// system uses MemoryFileResourceImpl<SimpleFileResource>, instantiated once in
// memory_file_resource_impl.cc.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_

#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_backed_file_resource.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {

template <typename Loader>
class MemoryFileResourceImpl : public MemoryBackedFileResource {
 public:
  // No data until Get succeeds.
  MemoryFileResourceImpl() = default;
  // Serves the caller's block, named "buffer"; the block is not owned.
  MemoryFileResourceImpl(const void* buffer, int64_t length);
  // Frees the block when Get allocated it.
  ~MemoryFileResourceImpl() override;

  // A resource over the same bytes (not owning them), with the same length
  // and name, at position 0. It must not outlive the owner of the bytes.
  FileResource* Clone() const override;
  // Reads the whole file into an owned block; refuses any mode but kRead
  // without a message.
  bool Get(const std::string& name, Mode mode, Hint hint) override;

 private:
  void Release();

  bool owns_buffer_ = false;  // Only for a block that Get allocated.
};

extern template class MemoryFileResourceImpl<SimpleFileResource>;

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_
