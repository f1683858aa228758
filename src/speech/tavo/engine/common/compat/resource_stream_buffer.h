// A read-only standard stream buffer over a FileResource, so that code that
// reads standard input streams (the FST library) can read any resource: a
// stdio file, a mapped file, a memory block or the host's in-memory files.
//
//   ResourceStreamBuffer buffer(resource);
//   std::istream strm(&buffer);
//
// The buffer reads the resource ahead in pieces of 512 bytes and supports
// seeks from the beginning, the current position and the end. Nothing
// written through it reaches the resource. The resource is not owned and
// must outlive the buffer; while the buffer is in use nothing else moves the
// resource's position.

#ifndef SPEECH_TAVO_ENGINE_COMMON_COMPAT_RESOURCE_STREAM_BUFFER_H_
#define SPEECH_TAVO_ENGINE_COMMON_COMPAT_RESOURCE_STREAM_BUFFER_H_

#include <cstdint>
#include <streambuf>

#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {

class ResourceStreamBuffer : public std::streambuf {
 public:
  // Bytes read from the resource at a time.
  static constexpr int kReadAheadSize = 512;

  explicit ResourceStreamBuffer(FileResource* resource);
  ~ResourceStreamBuffer() override;

  ResourceStreamBuffer(const ResourceStreamBuffer&) = delete;
  ResourceStreamBuffer& operator=(const ResourceStreamBuffer&) = delete;

 protected:
  // Moves to the target and refills the read-ahead at once; returns the new
  // position. A seek to a negative position, or one the resource refuses,
  // returns -1 (the stream then fails); a seek the resource clamps shows in
  // the position returned.
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;
  int_type underflow() override;
  // Input only: stores nothing and reports failure.
  int_type overflow(int_type c) override;

 private:
  // The offset of the next byte the stream delivers.
  int64_t Position() const;
  // Reads the next piece of the resource into the read-ahead; false at the
  // end.
  bool Refill();
  // Seeks the resource and refills; the new position, or -1.
  pos_type SeekResource(FileResource::FilePointer origin, int64_t offset);

  FileResource* resource_;
  char read_ahead_[kReadAheadSize];
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_COMPAT_RESOURCE_STREAM_BUFFER_H_
