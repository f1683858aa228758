// The engine's byte source.
//
// Every loader and saver of the engine reads and writes through a
// FileResource; which bytes it serves (a stdio file, a memory mapping, a
// block in memory, the host's table of downloaded files) is the concrete
// class's business. A resource is made unopened (usually by a factory),
// opened once with Get, used, and deleted by whoever made it.
//
// Resources whose bytes are addressable (is_memory_mapped() true) let loaders
// use the data in place: take BufferPtr() at the current position and step
// over the bytes with Seek(kCurrent, n). Those bytes stay valid only as long
// as the resource (or the owner of the memory behind it) lives.
//
// One object keeps one position and is used by one thread at a time.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_FILE_RESOURCE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_FILE_RESOURCE_H_

#include <cstdint>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

class FileResource {
 public:
  enum Mode {
    kRead = 0,
    kWrite = 1,  // Only the stdio resource accepts it.
  };
  enum FilePointer {
    kBegin = 0,    // The first byte.
    kCurrent = 1,  // The current position.
    kEnd = 2,      // One past the last byte.
  };
  // An access hint passed through Get. No resource acts on it.
  enum Hint {
    kNoHint = 0,
  };

  FileResource() = default;
  FileResource(const FileResource&) = delete;
  FileResource& operator=(const FileResource&) = delete;
  virtual ~FileResource();

  // A new, independent resource over the same data, owned by the caller, at
  // the first byte; null on failure.
  virtual FileResource* Clone() const = 0;
  // The name given to the last successful Get; empty before that.
  std::string filename() const { return filename_; }
  // Total size in bytes.
  virtual int64_t length() = 0;
  // Opens the data called `name`; true on success.
  virtual bool Get(const std::string& name, Mode mode, Hint hint) = 0;
  // Moves the position to `origin` plus `offset`.
  virtual bool Seek(FilePointer origin, int64_t offset) = 0;
  // The current position, counted from the first byte.
  virtual int64_t Tell() const = 0;
  // The byte at the current position when the bytes are in memory, else null.
  virtual const uint8_t* BufferPtr() const = 0;
  virtual bool is_memory_mapped() const = 0;
  // End of data: for memory-backed resources the position is at the end; for
  // stdio files the end-of-file indicator, set only after a read met the end.
  virtual bool eof() const = 0;
  virtual bool flush() = 0;
  virtual void rewind() = 0;
  // Copies up to `count` elements of `sizeof_element` bytes to `ptr`;
  // returns the number of whole elements copied.
  virtual int64_t read(void* ptr, int64_t sizeof_element, int64_t count) = 0;
  // The next byte as 0..255, or -1 at the end.
  virtual int get_char() = 0;
  // Steps back over the last byte read; returns `c`.
  virtual int un_get_char(int c) = 0;
  // Reads a line as fgets does: at most n - 1 bytes, stopping after a
  // newline (kept); NUL-terminated; null when the end came before any byte.
  virtual char* gets(char* buf, int64_t n) = 0;

  // Writes `count` elements after checking that the resource is open for
  // writing, is not memory-backed and `ptr` is set; returns the number of
  // elements written (0 on refusal, with an error logged).
  int64_t write(const void* ptr, int64_t sizeof_element, int64_t count);
  // Formats the text and writes it (without its terminating NUL); returns
  // what the raw write returned.
  int64_t fprintf(const char* format, ...) TAVO_PRINTF_FORMAT_(2, 3);
  // Reads the resource from its first byte into `out`, at most `max_length`
  // bytes (negative: no limit). Returns the size of `out`, or -1 for a null
  // `out` or a failed read.
  int64_t ReadToString(std::string* out, int64_t max_length);

 protected:
  // The raw write behind write() and fprintf(), without checks.
  virtual int64_t WriteImp(const void* ptr, int64_t sizeof_element,
                           int64_t count) = 0;

  std::string filename_;
  Mode mode_ = kRead;
};

// Makes unopened resources of one kind; the caller owns each one.
class FileResourceFactoryBase {
 public:
  virtual ~FileResourceFactoryBase() = default;
  virtual FileResource* Manufacture() const = 0;
};

template <typename Resource>
class FileResourceFactory : public FileResourceFactoryBase {
 public:
  FileResource* Manufacture() const override { return new Resource; }
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_FILE_RESOURCE_H_
