// The read-only cursor operations shared by every FileResource whose bytes
// lie in memory (a mapped file, a loaded block, the host's file table).
// Subclasses decide where the bytes come from and who frees them, and set
// them with cursor().Reset().

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_BACKED_FILE_RESOURCE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_BACKED_FILE_RESOURCE_H_

#include <cstdint>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/memory_cursor.h"

namespace speech {
namespace tavo {

class MemoryBackedFileResource : public FileResource {
 public:
  int64_t length() override { return cursor_.length(); }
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
  MemoryBackedFileResource() = default;
  MemoryBackedFileResource(const uint8_t* buffer, int64_t length)
      : cursor_(buffer, length) {}

  // The bytes are read-only: writes store nothing.
  int64_t WriteImp(const void*, int64_t, int64_t) override { return 0; }

  MemoryCursor& cursor() { return cursor_; }
  const MemoryCursor& cursor() const { return cursor_; }

 private:
  MemoryCursor cursor_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MEMORY_BACKED_FILE_RESOURCE_H_
