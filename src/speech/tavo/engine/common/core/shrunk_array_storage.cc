// Moves a shrunk array and its decode key between memory and a file
// resource. The record is little-endian, which is this platform's order, so
// the key, the count and the words are written and read as they lie.

#include "speech/tavo/engine/common/core/shrunk_array_storage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/shrunk_array.h"
#include "speech/tavo/engine/common/core/logger.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "shrunk-array records are read and written in place");

namespace speech {
namespace tavo {

// Save and Load log from fixed lines that log readers know; keep them here.
bool ShrunkArrayStorage::Save(FileResource* file) const {
  if (file->write(decode_key_, sizeof(decode_key_[0]), 2) < 2) {
    TAVO_ERROR("Failed to write key!");
    return false;
  }
  if (file->write(&size_, sizeof(size_), 1) != 1) {
    TAVO_ERROR("Failed to write size of values container");
    return false;
  }
  if (size_ == 0) return true;
  if (file->write(values_, sizeof(values_[0]), size_) != size_) {
    TAVO_ERROR("Failed to write compressed values");
    return false;
  }
  return true;
}

bool ShrunkArrayStorage::Load(FileResource* file) {
  // The record: the key (two words), the word count (4 bytes), the words.
  // The position ends just after it.
  if (file->read(decode_key_, sizeof(decode_key_[0]), 2) != 2) {
    TAVO_ERROR("Failed to read decode key!");
    return false;
  }
  static_assert(sizeof(size_) == 4, "the count is 4 bytes in the record");

  if (file->read(&size_, sizeof(size_), 1) != 1) {
    TAVO_ERROR("Failed to read size of container");
    return false;
  }
  // The key is checked before anything relies on it; the words are taken
  // only when the file holds them all (a damaged count allocates nothing).
  if (!CheckDecodeKey()) return false;
  if (size_ == 0) return true;
  if (!ReadValues(file)) {
    TAVO_ERROR("Failed to read values!");
    return false;
  }
  return true;
}

bool ShrunkArrayStorage::ReadValues(FileResource* file) {
  const int64_t bytes = static_cast<int64_t>(sizeof(values_[0])) * size_;
  if (file->length() - file->Tell() < bytes) return false;
  ReleaseValues();
  if (file->is_memory_mapped()) {
    owns_values_ = false;
    values_ = reinterpret_cast<const uint64_t*>(file->BufferPtr());
    file->Seek(FileResource::kCurrent, bytes);
    return true;
  }
  owns_values_ = true;
  uint64_t* words = new uint64_t[size_];
  values_ = words;
  return file->read(words, sizeof(words[0]), size_) == size_;
}

bool ShrunkArrayStorage::CheckDecodeKey() const {
  // Only the key is examined (no word is read): widths in range, the
  // lexicons inside the words.
  if (ShrunkArray::Validate(nullptr, size_, decode_key_, 0)) return true;
  TAVO_ERROR("Invalid decode key for %u words!", size_);
  return false;
}

void ShrunkArrayStorage::CopyValues(const std::vector<uint64_t>& words) {
  if (words.size() > UINT32_MAX) {
    TAVO_FATAL("Too many words for a shrunk array storage: %zu", words.size());
  }
  ReleaseValues();
  size_ = words.size();
  uint64_t* copy = new uint64_t[words.size()];
  std::copy(words.begin(), words.end(), copy);
  values_ = copy;
  owns_values_ = true;
}

void ShrunkArrayStorage::ReleaseValues() {
  if (owns_values_) delete[] values_;
  values_ = nullptr;
}

ShrunkArrayStorage::~ShrunkArrayStorage() { ReleaseValues(); }

}  // namespace tavo
}  // namespace speech
