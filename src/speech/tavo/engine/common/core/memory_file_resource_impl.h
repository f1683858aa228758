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
#include "speech/tavo/engine/common/core/memory_cursor.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"

namespace speech {
namespace tavo {

template <typename Loader>
class MemoryFileResourceImpl : public FileResource {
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
  int64_t length() override { return cursor_.length(); }
  // Reads the whole file into an owned block; refuses any mode but kRead
  // without a message.
  bool Get(const std::string& name, Mode mode, Hint hint) override;
  bool Seek(FilePointer origin, int64_t offset) override {
    return cursor_.Seek(origin, offset);
  }
  int64_t Tell() const override { return cursor_.Tell(); }
  const uint8_t* BufferPtr() const override { return cursor_.BufferPtr(); }
  bool is_memory_mapped() const override { return true; }
  bool eof() const override { return cursor_.eof(); }
  bool flush() override { return true; }
  void rewind() override { cursor_.rewind(); }
  int64_t read(void* ptr, int64_t sizeof_element, int64_t count) override {
    return cursor_.read(ptr, sizeof_element, count);
  }
  int get_char() override { return cursor_.get_char(); }
  int un_get_char(int c) override { return cursor_.un_get_char(c); }
  char* gets(char* buf, int64_t n) override { return cursor_.gets(buf, n); }

 protected:
  int64_t WriteImp(const void*, int64_t, int64_t) override { return 0; }

 private:
  void Release();

  MemoryCursor cursor_;
  bool owns_buffer_ = false;  // Only for a block that Get allocated.
};

extern template class MemoryFileResourceImpl<SimpleFileResource>;

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_FILE_RESOURCE_IMPL_H_
