/*
 * Maps a whole file read-only and hands its bytes to the memory-backed cursor, so reads go
 * straight to the mapping. Get stats the file for its length, opens it, maps it and closes the
 * descriptor before swapping the new mapping in. Unmap releases a mapping only when owns_buffer_
 * says this object made it; both the destructor and Get go through it. Open and Clone build fresh
 * objects through Get.
 */
#include "speech/tavo/engine/common/core/mmap_file_resource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

MmapFileResource::~MmapFileResource() { Unmap(); }

void MmapFileResource::Unmap() {
  // A buffer this object did not map is left alone; only the flag and the cursor are reset.
  if (owns_buffer_ && cursor().buffer() != nullptr) {
    munmap(const_cast<uint8_t*>(cursor().buffer()),
           static_cast<size_t>(cursor().length()));
  }
  owns_buffer_ = false;
  cursor().Reset(nullptr, 0);
}

MmapFileResource* MmapFileResource::Open(const std::string& name,
                                         Mode /*mode*/) {
  MmapFileResource* resource = new MmapFileResource;
  if (!resource->Get(name, kRead, kNoHint)) {
    TAVO_ERROR("Failed to open \"%s\" for reading", name.c_str());
    delete resource;
    return nullptr;
  }
  return resource;
}

FileResource* MmapFileResource::Clone() const {
  return Open(filename(), kRead);
}

bool MmapFileResource::Get(const std::string& name, Mode mode, Hint /*hint*/) {
  if (mode != kRead) return false;
  TAVO_INFO("Mem-mapping %s ...", name.c_str());
  struct stat status;
  if (stat(name.c_str(), &status) != 0) {
    TAVO_ERROR("Can't find file \"%s\"", name.c_str());
    return false;
  }
  // A zero-length file makes mmap fail, so it is reported as a file that can't be mapped.
  const int64_t length = static_cast<int64_t>(status.st_size);
  const int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) {
    TAVO_ERROR("Can't open file \"%s\"", name.c_str());
    return false;
  }
  void* mapping =
      mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  // The descriptor can be closed right after mmap, since closing it does not undo the mapping; a
  // failed close still counts as failure and drops the fresh mapping.
  const bool closed = close(fd) == 0;
  if (mapping == MAP_FAILED || !closed) {
    if (mapping != MAP_FAILED) munmap(mapping, static_cast<size_t>(length));
    TAVO_ERROR("Can't mmap file \"%s\"", name.c_str());
    return false;
  }
  // Opening an already opened object replaces its mapping.
  Unmap();
  cursor().Reset(static_cast<const uint8_t*>(mapping), length);
  owns_buffer_ = true;
  filename_ = name;
  return true;
}

}  // namespace tavo
}  // namespace speech
