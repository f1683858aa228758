// A FileResource over a whole file mapped read-only into memory, so that
// loaders can use the bytes in place through BufferPtr().

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_

#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_cursor.h"

namespace speech {
namespace tavo {

class MmapFileResource : public FileResource {
 public:
  MmapFileResource() = default;
  // Unmaps the file.
  ~MmapFileResource() override;

  // A new resource mapping `name`, owned by the caller; null (after an
  // error) on failure. `mode` is not used: mappings are read-only.
  static MmapFileResource* Open(const std::string& name, Mode mode);

  // A second, independent mapping of the same path, at position 0.
  FileResource* Clone() const override;
  int64_t length() override { return cursor_.length(); }
  // Maps the file; refuses any mode but kRead without a message.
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
  void Unmap();

  MemoryCursor cursor_;
  bool owns_buffer_ = false;  // Set once a mapping exists.
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MMAP_FILE_RESOURCE_H_
