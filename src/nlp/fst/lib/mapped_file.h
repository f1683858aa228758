// Memory regions that hold the body arrays of FSTs, and the 16-byte
// alignment of those regions in files.
//
// A reader asks MappedFile::Map for the next n bytes of its stream: in map
// mode, when the stream position is a multiple of 16 and the file named by
// the source can be mapped, the bytes are used in place in a read-only
// mapping of that file; otherwise they are read into a fresh 16-byte-aligned
// block. Either way the data are aligned to 16 bytes, so typed access to the
// array is aligned. The region lives exactly as long as its MappedFile.

#ifndef NLP_FST_LIB_MAPPED_FILE_H_
#define NLP_FST_LIB_MAPPED_FILE_H_

#include <cstddef>
#include <iosfwd>
#include <string>

namespace nlp_fst {

// Alignment of body regions, in files and in memory.
constexpr int kFileAlignment = 16;

class MappedFile {
 public:
  virtual ~MappedFile();

  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Holds the next `size` bytes of the stream and leaves the stream after
  // them. Mapping is tried when `memorymap` is set (with an INFO line when
  // the system refuses, and a WARNING when reading is used instead). Returns
  // a new region owned by the caller, or null, without a message, when the
  // stream does not hold `size` more bytes or the read fails.
  static MappedFile* Map(std::istream* strm, bool memorymap,
                         const std::string& source, size_t size);

  // A new, uninitialised region of `size` bytes aligned to 16 bytes, owned
  // by the caller; without data when `size` is 0. Every caller uses the
  // default alignment, and the region is always aligned to 16 bytes.
  static MappedFile* Allocate(size_t size, int align = kFileAlignment);

  // The first byte of the data; null when the size is 0.
  void* mutable_data() const { return data_; }
  const void* data() const { return data_; }
  // The requested size in bytes.
  size_t size() const { return size_ - (mapping_ != nullptr ? offset_ : 0); }
  // Whether the data are mapped from the file in place.
  bool is_mapped() const { return mapping_ != nullptr; }

 private:
  MappedFile() = default;

  char* data_ = nullptr;
  // Start of the operating-system mapping when the data are mapped.
  void* mapping_ = nullptr;
  // Allocated: the requested size. Mapped: the mapped length, the requested
  // size plus offset_.
  size_t size_ = 0;
  // Allocated: bytes from the heap block to data_ (1 to 16). Mapped: bytes
  // from the start of the mapping to data_.
  size_t offset_ = 0;
};

// Writes zero bytes until the stream's write position is a multiple of 16.
// False after an ERROR line when the position cannot be determined.
bool AlignOutput(std::ostream& strm);

// Skips bytes until the stream's read position is a multiple of 16. False
// after an ERROR line when the position cannot be determined.
bool AlignInput(std::istream& strm);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MAPPED_FILE_H_
