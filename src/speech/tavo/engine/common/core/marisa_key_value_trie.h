// A static map from byte-string keys to unsigned integer values: the keys
// sit in a trie dictionary, which numbers them with dense ids, and the values
// in one shrunk array indexed by those ids.
//
// Instantiated for `unsigned short` (the HMM voice's regression-class
// mapping) and `unsigned int` (the compressed lexicons).
//
// Record format (little-endian):
//   total size T (uint32): the length of the whole record, these 4 bytes
//                          included
//   the dictionary record  (trie size N, N trie bytes, zero padding to 4)
//   the value storage      (two 64-bit header words, uint32 word count W,
//                           W 64-bit words)
// so T = 4 + (4 + N + padding) + 20 + 8 W.
//
// A trie is either filled with Add and built once, or loaded once; GetValue
// is used afterwards. Loaded from a memory-backed resource, the trie and the
// values are used in place, so the resource must outlive the object.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "speech/tavo/engine/common/core/marisa_dictionary.h"
#include "speech/tavo/engine/common/core/shrunk_array_storage.h"

namespace speech {
namespace tavo {

class FileResource;

template <typename T>
class MarisaKeyValueTrie : public MarisaDictionary {
 public:
  MarisaKeyValueTrie();
  ~MarisaKeyValueTrie();

  // Adds a pair for the next Build; a key given more than once keeps the
  // value given last.
  void Add(const std::string& key, T value) {
    pending_keys_.push_back(key);
    pending_values_.push_back(value);
  }

  // Builds the dictionary from the pending keys, then orders and compresses
  // the values and computes the total size.
  bool Build(CompressionType type);

  // The value of `key` into `*value`; false, leaving `*value` alone, when
  // the key is not stored.
  bool GetValue(const std::string& key, T* value) const;

  // Writes the record.
  bool Save(FileResource* resource) const;
  // Reads a record at the resource's position and checks its length; the
  // position ends just after it.
  bool Load(FileResource* resource);

  // Fills this fresh trie with every pair of `source` and builds it.
  bool CopyFrom(const MarisaKeyValueTrie& source, CompressionType type);

  // True when both give the same key and value to every key id; logs the
  // first difference.
  bool Equal(const MarisaKeyValueTrie& other) const;

  // The byte length of the record (built, or as read by Load).
  uint32_t total_size() const { return total_size_; }

 private:
  uint32_t total_size_ = 0;
  ShrunkArrayStorage values_;
  // Before Build: the values given with the pending keys, in the same
  // order; after Build: the values in key-id order.
  std::vector<T> pending_values_;
  // Bound to `values_` once built or loaded; GetValue uses only its
  // shared (cursor-free) read.
  std::unique_ptr<ShrunkArray::Reader> reader_;
};

extern template class MarisaKeyValueTrie<unsigned short>;
extern template class MarisaKeyValueTrie<unsigned int>;

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_H_
