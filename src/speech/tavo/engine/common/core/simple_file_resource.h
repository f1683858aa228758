// A FileResource over a C-library stream file. The only resource that can
// write: savers open it with kWrite and use write() and fprintf().

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_SIMPLE_FILE_RESOURCE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_SIMPLE_FILE_RESOURCE_H_

#include <cstdio>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {

class SimpleFileResource : public FileResource {
 public:
  SimpleFileResource() = default;
  ~SimpleFileResource() override;

  // A new resource opened on `name` ("rb" for kRead, "wb" otherwise), owned
  // by the caller; null (after an error) when the path cannot be opened.
  static SimpleFileResource* Open(const std::string& name, Mode mode);

  // Re-opens the same path for reading, at position 0.
  FileResource* Clone() const override;
  // The size, found by seeking to the end and back; the position is kept.
  int64_t length() override;
  bool Get(const std::string& name, Mode mode, Hint hint) override;
  bool Seek(FilePointer origin, int64_t offset) override;
  int64_t Tell() const override;
  const uint8_t* BufferPtr() const override { return nullptr; }
  bool is_memory_mapped() const override { return false; }
  bool eof() const override;
  bool flush() override;
  void rewind() override;
  int64_t read(void* ptr, int64_t sizeof_element, int64_t count) override;
  int get_char() override;
  int un_get_char(int c) override;
  char* gets(char* buf, int64_t n) override;

 protected:
  int64_t WriteImp(const void* ptr, int64_t sizeof_element,
                   int64_t count) override;

 private:
  FILE* file_ = nullptr;  // Null while unopened.
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_SIMPLE_FILE_RESOURCE_H_
