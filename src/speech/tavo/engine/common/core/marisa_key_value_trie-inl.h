// Template bodies of MarisaKeyValueTrie; included by
// marisa_key_value_trie.cc, which instantiates the two value types in use.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_INL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_INL_H_

#include <limits>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/marisa_key_value_trie.h"

namespace speech {
namespace tavo {

template <typename T>
MarisaKeyValueTrie<T>::MarisaKeyValueTrie() = default;

template <typename T>
MarisaKeyValueTrie<T>::~MarisaKeyValueTrie() = default;

template <typename T>
bool MarisaKeyValueTrie<T>::Build(CompressionType type) {
  // Dropping the old reader first means that, if any later step fails, GetValue answers false
  // instead of reading the values of an earlier build.
  reader_.reset();
  if (!MarisaDictionary::Build(type)) return false;

  // Values in key-id order. A key given more than once ends with its last
  // value; the positions past the distinct keys stay 0.
  const size_t n = pending_keys_.size();
  // Key ids are int32 and the value count passed to ShrunkArray::Write is uint32, so a larger
  // pending list is refused before either could wrap.
  if (n > std::numeric_limits<uint32_t>::max()) {
    TAVO_ERROR("Too many keys for a key-value trie: %zu", n);
    return false;
  }
  // Key ids are dense and there are at most n distinct keys, so every id falls inside `ordered`;
  // with {x, y, x}, n is 3, two slots are filled and the third stays 0.
  std::vector<T> ordered(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const int32_t id = Lookup(pending_keys_[i]);
    // Every pending key went into the dictionary just built, so a failed look-up means the build
    // cannot be trusted and the whole Build fails.
    if (trie() == nullptr || id < 0) {
      TAVO_ERROR("Failed to find key \"%s\"", pending_keys_[i].c_str());
      return false;
    }
    ordered[id] = pending_values_[i];
  }
  // From here `pending_values_` holds the values in key-id order, and `pending_keys_` is left as
  // it was.
  pending_values_.swap(ordered);

  // With no values, Write is skipped and `values_` keeps no words.
  if (!pending_values_.empty()) {
    std::vector<uint64_t> words;
    // Compresses the id-ordered values into 64-bit words, filling the storage's decode key as it
    // goes; the words are then copied into `values_`.
    ShrunkArray::Write(pending_values_.data(),
                       static_cast<uint32_t>(pending_values_.size()), 3,
                       values_.mutable_decode_key(), &words);
    values_.CopyValues(words);
  }

  // The dictionary record is padded to a multiple of 4: a trie of 10 bytes gets (4 - 2) % 4 = 2,
  // and one of 12 gets 0, because the outer % 4 turns 4 into 0.
  const uint64_t padding = (4 - trie_size() % 4) % 4;
  // Trie bytes, the 4-byte trie size, padding, 8 bytes per word, and 24 for the total-size field,
  // the two header words and the word count; an empty trie gives 0 + 4 + 0 + 0 + 24 = 28. It is
  // summed in 64 bits so the check below sees a sum that has not wrapped.
  const uint64_t total =
      uint64_t{trie_size()} + 4 + padding + 8 * uint64_t{values_.size()} + 24;
  if (total > std::numeric_limits<uint32_t>::max()) {
    TAVO_ERROR("Key-value trie of %llu bytes is too large",
               static_cast<unsigned long long>(total));
    return false;
  }
  total_size_ = static_cast<uint32_t>(total);
  // The reader reads straight from `values_`, so `values_` must not change while it is bound.
  reader_.reset(ShrunkArray::NewReader());
  reader_->Bind(values_.values(), values_.decode_key());
  return true;
}

template <typename T>
bool MarisaKeyValueTrie<T>::GetValue(const std::string& key, T* value) const {
  // `reader_` is null before a Build or Load has succeeded, so an unbuilt trie answers false.
  if (trie() == nullptr || reader_ == nullptr) return false;
  const int32_t id = Lookup(key);
  if (id < 0) return false;
  // Build and Load made sure that every key id has a value in the words.
  // An array of zeros has no words at all and reads 0 from its header.
  *value = static_cast<T>(reader_->SharedGet(static_cast<uint32_t>(id)));
  return true;
}

template <typename T>
bool MarisaKeyValueTrie<T>::Save(FileResource* resource) const {
  // The stored total is written as it is, without being recomputed, so it is the one set by the
  // last Build or Load.
  if (resource->write(&total_size_, sizeof(total_size_), 1) != 1) {
    TAVO_ERROR("Failed to write total structure size");
    return false;
  }
  if (!MarisaDictionary::Save(resource)) {
    TAVO_ERROR("Failed to save trie!");
    return false;
  }
  if (!values_.Save(resource)) {
    TAVO_ERROR("Failed to write trie values");
    return false;
  }
  return true;
}

template <typename T>
bool MarisaKeyValueTrie<T>::Load(FileResource* resource) {
  reader_.reset();
  // The start is taken before the 4-byte size field so that `consumed` covers the whole record,
  // matching how `total_size_` counts it.
  const int64_t start = resource->Tell();
  if (resource->read(&total_size_, sizeof(total_size_), 1) != 1) {
    TAVO_ERROR("Failed to read total container size");
    return false;
  }
  if (!MarisaDictionary::Load(resource)) {
    TAVO_ERROR("Failed to load trie!");
    return false;
  }
  if (!values_.Load(resource)) {
    TAVO_ERROR("Failed to read values");
    return false;
  }
  const int64_t consumed = resource->Tell() - start;
  // For an empty trie whose record claims 29 bytes, 28 are consumed and the load fails here.
  if (consumed != total_size_) {
    TAVO_ERROR("Corrupt trie structure: Expected %u bytes, got %lld!",
               total_size_, static_cast<long long>(consumed));
    return false;
  }
  // The values come from the file: every key id must read inside the words.
  const uint32_t count = trie() != nullptr ? num_keys() : 0;
  // An empty dictionary gives a count of 0. A dictionary of 200 keys paired with the values of a
  // 2-key trie passes the size check but fails this one.
  if (!ShrunkArray::Validate(values_.values(), values_.size(),
                             values_.decode_key(), count)) {
    TAVO_ERROR("Trie values do not cover its %u keys", count);
    return false;
  }
  reader_.reset(ShrunkArray::NewReader());
  reader_->Bind(values_.values(), values_.decode_key());
  return true;
}

template <typename T>
bool MarisaKeyValueTrie<T>::CopyFrom(const MarisaKeyValueTrie& source,
                                     CompressionType type) {
  const uint32_t n = source.num_keys();
  // No Build runs, so a fresh trie stays unbuilt: `reader_` remains null and GetValue answers
  // false.
  if (n == 0) return true;
  // Each id's key is restored and its value read back through a look-up. Adding the pairs in
  // source-id order gives no duplicates, and Build assigns the new ids.
  for (uint32_t id = 0; id < n; ++id) {
    std::string key;
    if (!source.RestoreKey(id, &key)) {
      TAVO_ERROR("Failed to restore key for ID %d", static_cast<int>(id));
      return false;
    }
    T value;
    if (!source.GetValue(key, &value)) {
      TAVO_ERROR("Failed to get value for key \"%s\"", key.c_str());
      return false;
    }
    Add(key, value);
  }
  return Build(type);
}

template <typename T>
bool MarisaKeyValueTrie<T>::Equal(const MarisaKeyValueTrie& other) const {
  const uint32_t n = num_keys();
  if (n != other.num_keys()) {
    TAVO_INFO("Mismatching sizes (%d vs. %d)!", static_cast<int>(n),
              static_cast<int>(other.num_keys()));
    return false;
  }
  // Pairs are compared id by id, so two tries holding the same pairs under different ids count as
  // unequal. Lookup failures are logged as errors, while differences are logged only as
  // information.
  for (uint32_t id = 0; id < n; ++id) {
    std::string key;
    std::string other_key;
    T value;
    T other_value;
    if (!RestoreKey(id, &key) || !other.RestoreKey(id, &other_key)) {
      TAVO_ERROR("Unknown key ID %d!", static_cast<int>(id));
      return false;
    }
    if (!GetValue(key, &value)) {
      TAVO_ERROR("Failed to get value for key \"%s\"!", key.c_str());
      return false;
    }
    if (!other.GetValue(other_key, &other_value)) {
      TAVO_ERROR("Failed to get value for key \"%s\"!", other_key.c_str());
      return false;
    }
    if (key != other_key) {
      TAVO_INFO("Mapping keys mismatch (%s vs. %s)!", key.c_str(),
                other_key.c_str());
      return false;
    }
    if (value != other_value) {
      TAVO_INFO("Values mismatch for key \"%s\"!", key.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_KEY_VALUE_TRIE_INL_H_
