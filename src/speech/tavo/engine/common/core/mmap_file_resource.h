// A FileResource over a whole file mapped read-only into memory, so that
// loaders can use the bytes in place through BufferPtr().

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_

#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_backed_file_resource.h"

namespace speech {
namespace tavo {

class MmapFileResource : public MemoryBackedFileResource {
 public:
  MmapFileResource() = default;
  // Unmaps the file.
  ~MmapFileResource() override;

  // A new resource mapping `name`, owned by the caller; null (after an
  // error) on failure. `mode` is not used: mappings are read-only.
  static MmapFileResource* Open(const std::string& name, Mode mode);

  // A second, independent mapping of the same path, at position 0.
  FileResource* Clone() const override;
  // Maps the file; refuses any mode but kRead without a message.
  bool Get(const std::string& name, Mode mode, Hint hint) override;

 private:
  void Unmap();

  bool owns_buffer_ = false;  // Set once a mapping exists.
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
