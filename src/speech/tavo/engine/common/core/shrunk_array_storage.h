// One shrunk array (codec/shrunk_array.h) with its decode key, and its
// record in a data file:
//
//   offset 0   8 bytes       decode key word 0 (H0)
//   offset 8   8 bytes       decode key word 1 (H1)
//   offset 16  4 bytes       the number n of words
//   offset 20  8 * n bytes   the words
//
// all least significant byte first, with no padding, magic or version; the
// record starts wherever the owner's file format places it.
//
// Load from a memory-backed resource uses the words in place: the storage
// then points into the resource's bytes and must not outlive them. Those
// words are only as aligned as the file places them (often 4 bytes); read
// them through ShrunkArray::Reader, which tolerates that, or with memcpy.
//
// Filling after encoding:
//   std::vector<uint64_t> words;
//   ShrunkArray::Write(values, n, 3, storage.mutable_decode_key(), &words);
//   storage.CopyValues(words);

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"

namespace speech {
namespace tavo {

class ShrunkArrayStorage {
 public:
  // Holds nothing: no words, a zero key.
  ShrunkArrayStorage() = default;
  // Frees the words when they are owned.
  ~ShrunkArrayStorage();

  ShrunkArrayStorage(const ShrunkArrayStorage&) = delete;
  ShrunkArrayStorage& operator=(const ShrunkArrayStorage&) = delete;

  // Writes the record at the file's current position; false after an Error
  // message when a part could not be written.
  bool Save(FileResource* file) const;

  // Reads the record from the file's current position and leaves the
  // position just after it. Fails (false, after an Error message) on a
  // record cut short, a malformed key or a word count larger than what is
  // left of the file; the fields read so far stay in place.
  bool Load(FileResource* file);

  // The key the encoder fills and the reader is bound with.
  const uint64_t* decode_key() const { return decode_key_; }
  uint64_t* mutable_decode_key() { return decode_key_; }

  // The number of words and the words (null while there are none).
  uint32_t size() const { return size_; }
  const uint64_t* values() const { return values_; }
  bool owns_values() const { return owns_values_; }

  // Replaces the words with an owned copy of `words` (fewer than 2^32).
  void CopyValues(const std::vector<uint64_t>& words);

 private:
  // Takes the words from the file: in place when it is memory-backed, else
  // into an owned block. False when the file holds fewer than size_ words.
  bool ReadValues(FileResource* file);
  // Logs and returns false unless the key is well formed for size_ words.
  bool CheckDecodeKey() const;
  void ReleaseValues();

  bool owns_values_ = true;
  uint64_t decode_key_[2] = {0, 0};
  uint32_t size_ = 0;
  const uint64_t* values_ = nullptr;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_SHRUNK_ARRAY_STORAGE_H_
