// A static dictionary of byte-string keys, each with a dense id from 0 to
// the key count minus 1, kept in a marisa trie.
//
// Record format (little-endian): trie size N (uint32), the N bytes of the
// serialised trie, zero bytes up to a multiple of four. An empty dictionary is
// the four bytes 0 0 0 0. Records are written and read by the same release of
// the trie library.
//
// A dictionary is either built once from its pending keys or loaded once into
// a fresh object. Loaded from a memory-backed resource, the trie is used in
// place, so the resource must stay open and unchanged while the dictionary
// lives; loaded from any other resource, it owns a copy.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_DICTIONARY_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/marisa_trie.h"

namespace speech {
namespace tavo {

class FileResource;

class MarisaDictionary {
 public:
  // Trie build settings.
  enum CompressionType {
    // Five tries, Patricia trie, text tail, nodes in weight order.
    kDefaultCompression = 0,
  };

  MarisaDictionary();
  ~MarisaDictionary();
  MarisaDictionary(const MarisaDictionary&) = delete;
  MarisaDictionary& operator=(const MarisaDictionary&) = delete;

  // Writes the record (serialising the trie again).
  bool Save(FileResource* resource) const;
  // Reads a record at the resource's position and leaves the position just
  // after it.
  bool Load(FileResource* resource);

  // The key of `id` into `*key`; false without a trie, for an id at or
  // beyond the key count, and for the empty key.
  bool RestoreKey(uint32_t id, std::string* key) const;

  // The id of `key`, or -1 when it is not stored or there is no trie.
  int32_t Lookup(const std::string& key) const {
    return trie_ != nullptr ? trie_->Lookup(key) : speech::MarisaTrie::kNoKey;
  }

  // The trie's key count, or the number of pending keys without a trie.
  uint32_t num_keys() const {
    return trie_ != nullptr ? trie_->num_keys()
                            : static_cast<uint32_t>(pending_keys_.size());
  }

  // Adds a key for the next Build (a key given twice is stored once).
  void Add(const std::string& key) { pending_keys_.push_back(key); }

  // Builds the trie from the pending keys (which stay). No pending keys
  // makes no trie. Ids do not follow the order the keys were given in.
  bool Build(CompressionType type);

  // The trie, or null for an empty dictionary.
  const speech::MarisaTrie* trie() const { return trie_.get(); }
  // The byte length of the serialised trie; 0 without one.
  uint32_t trie_size() const { return trie_size_; }

 protected:
  std::vector<std::string> pending_keys_;

 private:
  uint32_t trie_size_ = 0;
  std::unique_ptr<speech::MarisaTrie> trie_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_DICTIONARY_H_
