/*
 * Implements the packed bit vector: construction and deep copying, setting bits, resizing, and
 * reading and writing its record through a FileResource. owns_words_ decides whether FreeWords
 * deletes words_. set and resize call TakeOwnership first, so mapped words are copied before they
 * change. Load and LoadMemoryMapped both reset the vector to empty, check the counts with
 * ReadCounts, and store the counts only once the words are in hand, so a failed load leaves size
 * 0.
 */
#include "speech/tavo/engine/common/core/bit_vector.h"

#include <algorithm>
#include <cstring>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

}  // namespace

// The macros spell out the 32 single-bit masks four at a time. The second pass negates them to
// build maskbit.
#define TAVO_BIT_(k) (1u << (k))
#define TAVO_BITS4_(k) \
  TAVO_BIT_(k), TAVO_BIT_(k + 1), TAVO_BIT_(k + 2), TAVO_BIT_(k + 3)
const uint32_t BitVector::pickbit[32] = {
    TAVO_BITS4_(0),  TAVO_BITS4_(4),  TAVO_BITS4_(8),  TAVO_BITS4_(12),
    TAVO_BITS4_(16), TAVO_BITS4_(20), TAVO_BITS4_(24), TAVO_BITS4_(28)};
#undef TAVO_BITS4_
#define TAVO_BITS4_(k) \
  ~TAVO_BIT_(k), ~TAVO_BIT_(k + 1), ~TAVO_BIT_(k + 2), ~TAVO_BIT_(k + 3)
const uint32_t BitVector::maskbit[32] = {
    TAVO_BITS4_(0),  TAVO_BITS4_(4),  TAVO_BITS4_(8),  TAVO_BITS4_(12),
    TAVO_BITS4_(16), TAVO_BITS4_(20), TAVO_BITS4_(24), TAVO_BITS4_(28)};
#undef TAVO_BITS4_
#undef TAVO_BIT_

BitVector::BitVector(uint32_t n, bool value) {
  if (n == 0) return;
  // One word more than n / 32, so 31 bits take 1 word, while 32 bits take 2.
  num_words_ = n / 32 + 1;
  num_bits_ = n;
  words_ = new uint32_t[num_words_];
  std::fill(words_, words_ + num_words_, value ? kAllOnes : 0u);
}

// The members start as an empty owning vector, so FreeWords inside the assignment has nothing to
// delete.
BitVector::BitVector(const BitVector& other) { *this = other; }

BitVector& BitVector::operator=(const BitVector& other) {
  // Without this guard, FreeWords would delete the source's words before they were copied.
  if (this == &other) return *this;
  FreeWords();
  owns_words_ = true;
  num_words_ = other.num_words_;
  num_bits_ = other.num_bits_;
  // An empty source leaves words_ null with its counts copied.
  if (other.words_ != nullptr && num_words_ > 0) {
    words_ = new uint32_t[num_words_];
    memcpy(words_, other.words_, num_words_ * sizeof(uint32_t));
  }
  return *this;
}

BitVector::~BitVector() { FreeWords(); }

void BitVector::FreeWords() {
  // Mapped words belong to the resource and are only dropped.
  if (owns_words_) delete[] words_;
  words_ = nullptr;
}

void BitVector::TakeOwnership() {
  if (owns_words_) return;
  uint32_t* copy = nullptr;
  // A mapped vector with no words becomes an owning empty vector.
  if (words_ != nullptr && num_words_ > 0) {
    copy = new uint32_t[num_words_];
    memcpy(copy, words_, num_words_ * sizeof(uint32_t));
  }
  words_ = copy;
  owns_words_ = true;
}

void BitVector::set(uint32_t i) {
  if (i >= num_bits_) {
    TAVO_FATAL("Out of range in bitvector set ( %d >= %d )",
               static_cast<int>(i), static_cast<int>(num_bits_));
  }
  // Mapped words lie in read-only memory.
  TakeOwnership();
  // i >> 5 picks the word and i & 31 picks the bit, so bit 33 is bit 1 of word 1.
  words_[i >> 5] |= pickbit[i & 31];
}

void BitVector::resize(uint32_t n, bool value) {
  TakeOwnership();
  // The word count follows the n / 32 + 1 rule even when shrinking; resize(0, value) still keeps
  // one word.
  const uint32_t new_num_words = n / 32 + 1;
  if (new_num_words != num_words_) {
    uint32_t* fresh = new uint32_t[new_num_words];
    // Words kept from before are copied unchanged. Their bits past the old size are dealt with
    // below, not here.
    const uint32_t kept = std::min(num_words_, new_num_words);
    if (kept > 0) memcpy(fresh, words_, kept * sizeof(uint32_t));
    std::fill(fresh + kept, fresh + new_num_words, value ? kAllOnes : 0u);
    // TakeOwnership has made the old words the vector's own, so deleting them does not touch a
    // resource's bytes.
    delete[] words_;
    words_ = fresh;
    num_words_ = new_num_words;
  }
  if (num_bits_ < n) {
    // Every bit from the old size up to n takes the value: the rest of the
    // old size's word, and every whole word after it (a loaded vector may
    // have kept words beyond its size whose bits are stale).
    const uint32_t first = num_bits_ / 32;
    // Trace: 40 true bits shrunk to 10 keep word 0 all ones. Growing back to 40 with false clears
    // bits 10 to 31 of word 0 with this mask. It then zeroes word 1, since last = 39 / 32 = 1.
    const uint32_t high = kAllOnes << (num_bits_ % 32);
    words_[first] = value ? (words_[first] | high) : (words_[first] & ~high);
    const uint32_t last = (n - 1) / 32;
    for (uint32_t w = first + 1; w <= last; ++w) {
      words_[w] = value ? kAllOnes : 0u;
    }
  }
  num_bits_ = n;
}

bool BitVector::Save(FileResource* resource) const {
  // The counts go first so that a reader can size and check the words before it reads them.
  if (resource->write(&num_words_, sizeof(num_words_), 1) != 1) return false;
  if (resource->write(&num_bits_, sizeof(num_bits_), 1) != 1) return false;
  // An empty vector writes only its two counts, 8 bytes.
  if (num_words_ == 0) return true;
  return resource->write(words_, sizeof(uint32_t), num_words_) == num_words_;
}

bool BitVector::ReadCounts(FileResource* resource, uint32_t* num_words,
                           uint32_t* num_bits) {
  if (resource->read(num_words, sizeof(*num_words), 1) != 1) return false;
  if (resource->read(num_bits, sizeof(*num_bits), 1) != 1) return false;
  // Multiplying in 64 bits keeps 32 * W from wrapping. For W = 1, 33 bits exceed the 32 available
  // and are refused.
  const uint64_t capacity = static_cast<uint64_t>(*num_words) * 32;
  if (*num_bits > capacity) {
    TAVO_ERROR("Corrupt bit vector: %u bits do not fit in %u words", *num_bits,
               *num_words);
    return false;
  }
  const int64_t left = resource->length() - resource->Tell();
  // Also 64-bit: a word count of 0x40000000 needs 4294967296 bytes, which is compared without
  // wrapping.
  const int64_t wanted = static_cast<int64_t>(*num_words) * 4;
  if (left < wanted) {
    TAVO_ERROR("Truncated bit vector: %lld bytes of words, %lld left",
               static_cast<long long>(wanted), static_cast<long long>(left));
    return false;
  }
  return true;
}

bool BitVector::LoadMemoryMapped(FileResource* resource) {
  FreeWords();
  num_words_ = 0;
  num_bits_ = 0;
  // The reset comes first, so any failure below leaves an empty, non-owning vector.
  owns_words_ = false;
  uint32_t num_words = 0;
  uint32_t num_bits = 0;
  if (!ReadCounts(resource, &num_words, &num_bits)) return false;
  // The counts have already been read, so a resource that is not memory-backed is refused with its
  // position 8 bytes further on.
  if (!resource->is_memory_mapped()) return false;
  if (num_words > 0) {
    // The pointer is to the bytes just past the counts, which is where the words start.
    const uint8_t* bytes = resource->BufferPtr();
    // The words are read in place as 32-bit integers.
    if (bytes == nullptr ||
        reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t) != 0) {
      TAVO_ERROR("Bit vector words in \"%s\" are not 4-byte aligned",
                 resource->filename().c_str());
      return false;
    }
    // Skipping the words leaves the resource at the next record, as if they had been read.
    if (!resource->Seek(FileResource::kCurrent,
                        static_cast<int64_t>(num_words) * 4)) {
      return false;
    }
    // The words are not written through this pointer until set or resize copy them; assign
    // requires an owning vector.
    words_ = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(bytes));
  }
  num_words_ = num_words;
  num_bits_ = num_bits;
  return true;
}

bool BitVector::Load(FileResource* resource) {
  FreeWords();
  owns_words_ = true;
  num_words_ = 0;
  num_bits_ = 0;
  uint32_t num_words = 0;
  uint32_t num_bits = 0;
  if (!ReadCounts(resource, &num_words, &num_bits)) return false;
  if (num_words > 0) {
    // The words are committed only after a full read, and a short read frees them, so the vector
    // stays empty.
    uint32_t* words = new uint32_t[num_words];
    if (resource->read(words, sizeof(uint32_t), num_words) != num_words) {
      delete[] words;
      return false;
    }
    words_ = words;
  }
  num_words_ = num_words;
  num_bits_ = num_bits;
  return true;
}

}  // namespace tavo
}  // namespace speech
