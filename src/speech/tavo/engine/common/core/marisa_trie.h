// A static trie of byte-string keys (marisa-trie 0.2) with dense key ids.
//
// The library reports its errors with exceptions; every operation here
// catches them, logs an engine error and reports a failed call instead, so
// nothing thrown by the library leaves this class.
//
// A trie is made by one of the static factories: built from keys, mapped onto
// bytes in place (which must outlive it), or read from a copy of its
// serialised form (which it keeps). Serialised bytes are checked whole
// (CheckMarisaImage) before the library maps them.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_TRIE_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_TRIE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "marisa.h"

namespace speech {

class MarisaTrie {
 public:
  // What `Lookup` returns for a key the trie does not hold (all bits set).
  static constexpr int32_t kNoKey = -1;

  ~MarisaTrie();
  MarisaTrie(const MarisaTrie&) = delete;
  MarisaTrie& operator=(const MarisaTrie&) = delete;

  // Builds a trie of `keys`, each with weight 1, with the library's
  // `config_flags` (number of tries, tail mode, node order). Null on failure.
  static std::unique_ptr<MarisaTrie> Build(const std::vector<std::string>& keys,
                                           int config_flags);

  // Maps a trie onto `size` serialised bytes at `bytes` without copying; the
  // bytes must stay unchanged for the life of the trie. Null on failure.
  static std::unique_ptr<MarisaTrie> Map(const void* bytes, size_t size);

  // Makes a trie from a copy of `size` serialised bytes. Null on failure.
  static std::unique_ptr<MarisaTrie> Read(const void* bytes, size_t size);

  // The id of `key` when the trie holds exactly that key, else kNoKey.
  int32_t Lookup(const std::string& key) const;

  // The key of `id` into `key`; false (with an error) when `id` is not below
  // the key count.
  bool RestoreKey(uint32_t id, std::string* key) const;

  uint32_t num_keys() const;

  // Replaces `*out` with the trie's serialised form; false on failure.
  bool WriteToString(std::string* out) const;

 private:
  MarisaTrie() = default;

  marisa::Trie trie_;
  // The serialised bytes a trie made by `Read` is mapped onto; 64-bit words
  // keep them aligned for the library's arrays.
  std::vector<uint64_t> owned_bytes_;
};

}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_TRIE_H_
