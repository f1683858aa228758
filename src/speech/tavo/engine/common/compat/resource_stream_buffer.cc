/*
 * Gives stream readers such as the FST library a std::istream view of a FileResource. The get area
 * is a fixed read-ahead array refilled from the resource's current position, so the stream offset
 * is the resource's Tell minus the bytes still unread. Every seek becomes a resource seek from the
 * start or the end, followed at once by a refill, which keeps that relation true.
 */
#include "speech/tavo/engine/common/compat/resource_stream_buffer.h"

namespace speech {
namespace tavo {

ResourceStreamBuffer::ResourceStreamBuffer(FileResource* resource)
    : resource_(resource) {
  setg(read_ahead_, read_ahead_, read_ahead_);
}

ResourceStreamBuffer::~ResourceStreamBuffer() = default;

int64_t ResourceStreamBuffer::Position() const {
  // Example: after one 512-byte refill with 100 bytes delivered, Tell is 512 and 412 bytes are
  // unread, giving 100.
  return resource_->Tell() - static_cast<int64_t>(egptr() - gptr());
}

bool ResourceStreamBuffer::Refill() {
  // Memory-backed resources warn about reads that pass their end, so they
  // are asked for no more than they hold.
  int64_t want = kReadAheadSize;
  if (resource_->is_memory_mapped()) {
    const int64_t left = resource_->length() - resource_->Tell();
    if (left < want) want = left > 0 ? left : 0;
  }
  const int64_t count = want > 0 ? resource_->read(read_ahead_, 1, want) : 0;
  setg(read_ahead_, read_ahead_, read_ahead_ + (count > 0 ? count : 0));
  return count > 0;
}

ResourceStreamBuffer::int_type ResourceStreamBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!Refill()) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

ResourceStreamBuffer::pos_type ResourceStreamBuffer::SeekResource(
    FileResource::FilePointer origin, int64_t offset) {
  const bool moved = resource_->Seek(origin, offset);
  // Refilled even when the seek fails, so the buffered bytes match wherever the resource now
  // stands.
  Refill();
  if (!moved) return pos_type(off_type(-1));
  return pos_type(Position());
}

ResourceStreamBuffer::pos_type ResourceStreamBuffer::seekoff(
    off_type offset, std::ios_base::seekdir direction,
    std::ios_base::openmode /*which*/) {
  switch (direction) {
    case std::ios_base::beg:
      if (offset < 0) return pos_type(off_type(-1));
      return SeekResource(FileResource::kBegin, offset);
    case std::ios_base::end:
      return SeekResource(FileResource::kEnd, offset);
    case std::ios_base::cur: {
      // tellg comes here; answering from Position leaves both the read-ahead and the resource
      // untouched.
      if (offset == 0) return pos_type(Position());
      const int64_t target = Position() + offset;
      // A negative target is refused before the resource moves, so the read-ahead stays valid.
      if (target < 0) return pos_type(off_type(-1));
      return SeekResource(FileResource::kBegin, target);
    }
    default:
      return pos_type(Position());
  }
}

ResourceStreamBuffer::pos_type ResourceStreamBuffer::seekpos(
    pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

int ResourceStreamBuffer::sync() { return 0; }

ResourceStreamBuffer::int_type ResourceStreamBuffer::overflow(int_type c) {
  (void)c;
  return traits_type::eof();
}

}  // namespace tavo
}  // namespace speech
