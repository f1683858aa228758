/*
 * Wraps a marisa::Trie so that no library exception escapes: each call catches std::exception,
 * logs it and returns null, kNoKey, false or 0. Build makes a trie from keys, each weighted 1.0.
 * Map runs CheckMarisaImage on the caller's bytes and maps them in place, so those bytes must
 * outlive the trie. Read copies the bytes into an owned buffer of 64-bit words before the same
 * check and map. Lookup and RestoreKey convert between keys and ids, and WriteToString serialises
 * through the library's stream writer.
 */
#include "speech/tavo/engine/common/core/marisa_trie.h"

#include <cstring>
#include <exception>
#include <new>
#include <sstream>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/marisa_image_check.h"

namespace speech {
namespace {

// The text of a caught library exception, for the log.
const char* Describe(const std::exception& e) {
  const char* what = e.what();
  // what() should not return null, but a null would crash the log formatting, so it is replaced
  // with a fixed text.
  return what != nullptr ? what : "unknown error";
}

}  // namespace

MarisaTrie::~MarisaTrie() = default;

std::unique_ptr<MarisaTrie> MarisaTrie::Build(
    const std::vector<std::string>& keys, int config_flags) {
  // The trie is allocated outside the try, so on an exception the unique_ptr frees it when null is
  // returned.
  std::unique_ptr<MarisaTrie> trie(new MarisaTrie);
  try {
    marisa::Keyset keyset;
    for (const std::string& key : keys) {
      keyset.push_back(key.data(), key.size(), 1.0f);
    }
    trie->trie_.build(keyset, config_flags);
  } catch (const std::exception& e) {
    TAVO_ERROR("Trie library failed to build a trie of %zu keys: %s",
               keys.size(), Describe(e));
    return nullptr;
  }
  return trie;
}

std::unique_ptr<MarisaTrie> MarisaTrie::Map(const void* bytes, size_t size) {
  // Null or empty input is refused before the image check.
  if (bytes == nullptr || size == 0) {
    TAVO_ERROR("No bytes to map a trie onto");
    return nullptr;
  }
  // The library checks only that its arrays fit; the links inside them are
  // checked here, before any look-up follows them.
  if (!CheckMarisaImage(bytes, size)) return nullptr;
  std::unique_ptr<MarisaTrie> trie(new MarisaTrie);
  try {
    trie->trie_.map(bytes, size);
  } catch (const std::exception& e) {
    TAVO_ERROR("Trie library rejected %zu trie bytes: %s", size, Describe(e));
    return nullptr;
  }
  return trie;
}

std::unique_ptr<MarisaTrie> MarisaTrie::Read(const void* bytes, size_t size) {
  if (bytes == nullptr || size == 0) {
    TAVO_ERROR("No bytes to read a trie from");
    return nullptr;
  }
  // Mapping a private copy, rather than letting the library read a stream,
  // keeps every size field of the serialised form checked against the bytes
  // actually there: a corrupt count cannot make the library allocate it.
  std::unique_ptr<MarisaTrie> trie(new MarisaTrie);
  try {
    // The size is rounded up to whole 64-bit words, so 13 bytes take 2 words; holding the bytes in
    // uint64_t storage also keeps them 8-byte aligned.
    trie->owned_bytes_.resize((size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
  } catch (const std::bad_alloc&) {
    TAVO_ERROR("Out of memory for %zu trie bytes", size);
    return nullptr;
  }
  memcpy(trie->owned_bytes_.data(), bytes, size);
  // The check runs on the copy, the very bytes the library maps, so later changes to the caller's
  // buffer cannot affect it.
  if (!CheckMarisaImage(trie->owned_bytes_.data(), size)) return nullptr;
  try {
    trie->trie_.map(trie->owned_bytes_.data(), size);
  } catch (const std::exception& e) {
    TAVO_ERROR("Trie library rejected %zu trie bytes: %s", size, Describe(e));
    return nullptr;
  }
  return trie;
}

int32_t MarisaTrie::Lookup(const std::string& key) const {
  try {
    marisa::Agent agent;
    agent.set_query(key.data(), key.size());
    if (!trie_.lookup(agent)) return kNoKey;
    return static_cast<int32_t>(agent.key().id());
  } catch (const std::exception& e) {
    TAVO_ERROR("Trie lookup of \"%s\" failed: %s", key.c_str(), Describe(e));
    return kNoKey;
  }
}

bool MarisaTrie::RestoreKey(uint32_t id, std::string* key) const {
  try {
    const size_t count = trie_.num_keys();
    // The id is checked against the key count before reverse_lookup is called.
    if (id >= count) {
      TAVO_ERROR("Trie key id %u is out of range (%zu keys)", id, count);
      return false;
    }
    marisa::Agent agent;
    agent.set_query(static_cast<size_t>(id));
    trie_.reverse_lookup(agent);
    // The key is copied out before the local agent goes away.
    key->assign(agent.key().ptr(), agent.key().length());
    return true;
  } catch (const std::exception& e) {
    TAVO_ERROR("Trie failed to restore the key of id %u: %s", id, Describe(e));
    return false;
  }
}

uint32_t MarisaTrie::num_keys() const {
  try {
    return static_cast<uint32_t>(trie_.num_keys());
  } catch (const std::exception& e) {
    TAVO_ERROR("Trie key count unavailable: %s", Describe(e));
    return 0;
  }
}

bool MarisaTrie::WriteToString(std::string* out) const {
  try {
    std::ostringstream stream;
    marisa::write(stream, trie_);
    // The stream state is checked as well, because a failed write may only set the stream's flags
    // without throwing.
    if (!stream) {
      TAVO_ERROR("Failed to serialise the trie");
      return false;
    }
    *out = stream.str();
    return true;
  } catch (const std::exception& e) {
    TAVO_ERROR("Failed to serialise the trie: %s", Describe(e));
    return false;
  }
}

}  // namespace speech
