#include "nlp/fst/lib/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"

namespace nlp_fst {
namespace {

// Bytes read per step from a stream that cannot tell its length, so that a
// damaged count costs no more memory than the stream really holds.
constexpr size_t kReadChunk = 1 << 20;

// Maps `size` bytes of the file `source` from position `pos` (a multiple of
// 16). Returns the mapping and sets *offset to the distance from its start to
// the data, or returns null when the file cannot be opened, is too short or
// the system refuses the mapping (then with an INFO line).
void* MapFileRegion(const std::string& source, int64_t pos, size_t size,
                    size_t* offset) {
  const int fd = open(source.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < pos ||
      static_cast<uint64_t>(st.st_size - pos) < size) {
    // The named file does not hold these bytes: mapping them would fault on
    // access past the end of the file.
    close(fd);
    return nullptr;
  }
  const int64_t page = sysconf(_SC_PAGESIZE);
  *offset = static_cast<size_t>(pos % page);
  const size_t length = size + *offset;
  void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd,
                   static_cast<off_t>(pos - static_cast<int64_t>(*offset)));
  const int map_errno = errno;
  const int close_result = close(fd);
  const int close_errno = errno;
  if (map == MAP_FAILED || close_result != 0) {
    LOG(INFO) << "Mapping of file failed: "
              << std::strerror(map == MAP_FAILED ? map_errno : close_errno);
    if (map != MAP_FAILED) munmap(map, length);
    return nullptr;
  }
  return map;
}

}  // namespace

MappedFile::~MappedFile() {
  if (size_ == 0) return;
  if (mapping_ != nullptr) {
    VLOG(1) << "munmap'ed " << size_ << " bytes at " << mapping_;
    if (munmap(mapping_, size_) != 0) {
      LOG(ERROR) << "failed to unmap region: " << std::strerror(errno);
    }
  } else {
    delete[](data_ - offset_);
  }
}

MappedFile* MappedFile::Allocate(size_t size, int align) {
  (void)align;  // Always kFileAlignment.
  MappedFile* region = new MappedFile;
  if (size == 0) return region;
  char* block = new char[size + kFileAlignment];
  region->offset_ =
      kFileAlignment - reinterpret_cast<uintptr_t>(block) % kFileAlignment;
  region->data_ = block + region->offset_;
  region->size_ = size;
  return region;
}

MappedFile* MappedFile::Map(std::istream* strm, bool memorymap,
                            const std::string& source, size_t size) {
  const int64_t pos = static_cast<int64_t>(strm->tellg());
  const int64_t left = StreamBytesLeft(*strm);
  if (left >= 0 && size > static_cast<uint64_t>(left)) {
    // A count from the file asks for more than the stream holds.
    strm->setstate(std::ios::failbit);
    return nullptr;
  }
  if (size == 0) return *strm ? Allocate(0) : nullptr;
  if (memorymap) {
    if (pos >= 0 && pos % kFileAlignment == 0) {
      size_t offset = 0;
      void* map = MapFileRegion(source, pos, size, &offset);
      if (map != nullptr) {
        MappedFile* region = new MappedFile;
        region->mapping_ = map;
        region->data_ = static_cast<char*>(map) + offset;
        region->offset_ = offset;
        region->size_ = size + offset;
        strm->seekg(static_cast<std::streamoff>(pos) +
                        static_cast<std::streamoff>(size),
                    std::ios::beg);
        if (*strm) {
          VLOG(1) << "mmap'ed region of " << region->size_ << " at offset "
                  << pos << " from " << source << " to addr " << map;
          return region;
        }
        delete region;
      }
    }
    LOG(WARNING) << "File mapping at offset " << pos << " of file " << source
                 << " could not be honored, reading instead.";
  }
  if (left >= 0) {
    MappedFile* region = Allocate(size);
    strm->read(region->data_, static_cast<std::streamsize>(size));
    if (!*strm) {
      delete region;
      return nullptr;
    }
    return region;
  }
  // The stream cannot tell its length: collect the bytes as they come.
  std::vector<char> bytes;
  while (bytes.size() < size) {
    const size_t chunk = std::min(kReadChunk, size - bytes.size());
    const size_t old_size = bytes.size();
    bytes.resize(old_size + chunk);
    if (!strm->read(bytes.data() + old_size,
                    static_cast<std::streamsize>(chunk))) {
      return nullptr;
    }
  }
  MappedFile* region = Allocate(size);
  std::memcpy(region->data_, bytes.data(), size);
  return region;
}

bool AlignOutput(std::ostream& strm) {
  for (int i = 0; i < kFileAlignment; ++i) {
    const int64_t pos = static_cast<int64_t>(strm.tellp());
    if (pos < 0) {
      LOG(ERROR) << "AlignOutput: can't determine stream position";
      return false;
    }
    if (pos % kFileAlignment == 0) break;
    strm.write("", 1);
  }
  return true;
}

bool AlignInput(std::istream& strm) {
  char c;
  for (int i = 0; i < kFileAlignment; ++i) {
    const int64_t pos = static_cast<int64_t>(strm.tellg());
    if (pos < 0) {
      LOG(ERROR) << "AlignInput: can't determine stream position";
      return false;
    }
    if (pos % kFileAlignment == 0) break;
    strm.read(&c, 1);
  }
  return true;
}

}  // namespace nlp_fst
