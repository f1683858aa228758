/*
 * Wraps a C-library FILE stream as a file resource. Open and Clone build heap objects through Get,
 * which opens the path in binary mode and refuses directories. On success Get replaces any stream
 * already held, along with the stored name and mode. Every cursor and read method first checks for
 * a null stream and returns a neutral value (0, -1, false or null), so an unopened object answers
 * each call. Writes arrive through WriteImp.
 */
#include "speech/tavo/engine/common/core/simple_file_resource.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <climits>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

SimpleFileResource::~SimpleFileResource() {
  if (file_ != nullptr) fclose(file_);
  file_ = nullptr;
}

SimpleFileResource* SimpleFileResource::Open(const std::string& name,
                                             Mode mode) {
  // Get does the opening, so a failure logs twice: first Get's line with the path, then this one
  // with the mode. The half-built object is then deleted and null is returned.
  SimpleFileResource* resource = new SimpleFileResource;
  if (!resource->Get(name, mode, kNoHint)) {
    TAVO_ERROR("Failed to open \"%s\" for %s", name.c_str(),
               mode == kRead ? "reading" : "writing");
    delete resource;
    return nullptr;
  }
  return resource;
}

FileResource* SimpleFileResource::Clone() const {
  // Reopens by stored name as a separate stream, so a writer's unflushed bytes are not seen. The
  // clone is read-only and starts at position 0, and it is null if reopening fails.
  return Open(filename(), kRead);
}

int64_t SimpleFileResource::length() {
  if (file_ == nullptr) return 0;
  const int64_t position = Tell();
  // If the position cannot be read or the end cannot be reached, this reports 0 rather than a
  // size. For a 10-byte file read up to 4, the end gives 10 and the seek back restores 4.
  if (position < 0 || fseeko(file_, 0, SEEK_END) != 0) return 0;
  const int64_t size = Tell();
  fseeko(file_, position, SEEK_SET);
  return size;
}

bool SimpleFileResource::Get(const std::string& name, Mode mode,
                             Hint /*hint*/) {
  FILE* file = fopen(name.c_str(), mode == kRead ? "rb" : "wb");
  // The C library opens a directory for reading; every read then fails, so
  // refuse it here.
  struct stat status;
  if (file != nullptr &&
      (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))) {
    fclose(file);
    file = nullptr;
  }
  if (file == nullptr) {
    TAVO_ERROR("Failed to fopen path \"%s\"", name.c_str());
    return false;
  }
  // Opening an already opened object replaces its stream.
  if (file_ != nullptr) fclose(file_);
  file_ = file;
  filename_ = name;
  mode_ = mode;
  return true;
}

bool SimpleFileResource::Seek(FilePointer origin, int64_t offset) {
  if (file_ == nullptr) return false;
  int whence;
  switch (origin) {
    case kBegin:
      whence = SEEK_SET;
      break;
    case kCurrent:
      whence = SEEK_CUR;
      break;
    case kEnd:
      whence = SEEK_END;
      break;
    // Any origin outside the three known values fails without moving the cursor.
    default:
      return false;
  }
  return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
}

int64_t SimpleFileResource::Tell() const {
  if (file_ == nullptr) return 0;
  return static_cast<int64_t>(ftello(file_));
}

bool SimpleFileResource::eof() const {
  return file_ == nullptr || feof(file_) != 0;
}

bool SimpleFileResource::flush() {
  return file_ != nullptr && fflush(file_) == 0;
}

void SimpleFileResource::rewind() {
  if (file_ != nullptr) ::rewind(file_);
}

int64_t SimpleFileResource::read(void* ptr, int64_t sizeof_element,
                                 int64_t count) {
  if (file_ == nullptr || ptr == nullptr || sizeof_element <= 0 || count <= 0) {
    return 0;
  }
  return static_cast<int64_t>(fread(ptr, static_cast<size_t>(sizeof_element),
                                    static_cast<size_t>(count), file_));
}

int SimpleFileResource::get_char() {
  if (file_ == nullptr) return -1;
  const int c = getc(file_);
  // EOF is mapped to -1, so callers compare against -1 whatever value the C library uses.
  return c == EOF ? -1 : c;
}

int SimpleFileResource::un_get_char(int c) {
  if (file_ == nullptr) return -1;
  const int result = ungetc(c, file_);
  return result == EOF ? -1 : result;
}

char* SimpleFileResource::gets(char* buf, int64_t n) {
  // With n below 2 there is no room for a character besides the terminator, so null is returned.
  // Larger n is clamped because fgets takes an int.
  if (file_ == nullptr || n < 2) return nullptr;
  if (n > INT_MAX) n = INT_MAX;
  return fgets(buf, static_cast<int>(n), file_);
}

int64_t SimpleFileResource::WriteImp(const void* ptr, int64_t sizeof_element,
                                     int64_t count) {
  if (file_ == nullptr || sizeof_element <= 0 || count <= 0) return 0;
  return static_cast<int64_t>(fwrite(ptr, static_cast<size_t>(sizeof_element),
                                     static_cast<size_t>(count), file_));
}

}  // namespace tavo
}  // namespace speech
