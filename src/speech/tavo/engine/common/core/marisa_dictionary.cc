/*
 * Keeps a string trie and stores it as a record of a 32-bit byte count, that many trie bytes, then
 * zero padding up to a multiple of four. Build turns pending_keys_ into a trie and measures its
 * serialized size. Load checks the count against the bytes left and then either maps the trie in
 * place or reads a copy. The trie and its size are set together only when a load or build
 * succeeds, and Save writes back exactly the layout Load expects.
 */
#include "speech/tavo/engine/common/core/marisa_dictionary.h"

#include <limits>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

// Bytes needed to reach a multiple of four: a size of 10 gives (4 - 2) % 4 = 2, and a size of 8
// gives (4 - 0) % 4 = 0.
uint32_t PaddingAfter(uint32_t trie_size) { return (4 - trie_size % 4) % 4; }

int ConfigFlags(MarisaDictionary::CompressionType type) {
  switch (type) {
    case MarisaDictionary::kDefaultCompression:
      break;
  }
  // The library always builds Patricia tries.
  return 5 | MARISA_TEXT_TAIL | MARISA_WEIGHT_ORDER;
}

}  // namespace

MarisaDictionary::MarisaDictionary() = default;
MarisaDictionary::~MarisaDictionary() = default;

bool MarisaDictionary::Save(FileResource* resource) const {
  // The count is written even with no trie, so an empty dictionary saves as a single zero count.
  if (resource->write(&trie_size_, sizeof(trie_size_), 1) != 1) {
    TAVO_ERROR("Failed to write trie size");
    return false;
  }
  if (trie_ != nullptr) {
    // A loaded record may hold more bytes than its trie uses; they are
    // written back as zeros so that the record keeps its size.
    std::string bytes;
    if (!trie_->WriteToString(&bytes) || bytes.size() > trie_size_) {
      TAVO_ERROR("Failed to write trie");
      return false;
    }
    // Zero-fills from the serialized length up to trie_size_.
    bytes.resize(trie_size_, '\0');
    if (resource->write(bytes.data(), 1, trie_size_) != trie_size_) {
      TAVO_ERROR("Failed to write trie");
      return false;
    }
  }
  const uint32_t padding = PaddingAfter(trie_size_);
  if (padding != 0) {
    static const char kZeros[4] = {0, 0, 0, 0};
    if (resource->write(kZeros, 1, padding) != padding) {
      TAVO_ERROR("Failed to write padding");
      return false;
    }
  }
  return true;
}

bool MarisaDictionary::Load(FileResource* resource) {
  // Cleared first, so every failure below leaves an empty dictionary.
  trie_.reset();
  trie_size_ = 0;
  uint32_t size = 0;
  if (resource->read(&size, sizeof(size), 1) != 1) {
    TAVO_ERROR("Failed to read trie size");
    return false;
  }
  // A zero count is a valid empty dictionary, with no padding after it.
  if (size == 0) return true;

  // The size comes from the file: check it against the bytes there before
  // reading, copying or mapping anything.
  const uint32_t padding = PaddingAfter(size);
  const int64_t left = resource->length() - resource->Tell();
  const bool mapped = resource->is_memory_mapped();
  // For a copying load, this test comes before the buffer is allocated, so a huge count cannot
  // cause a huge allocation.
  if (!mapped && size > left) {
    TAVO_ERROR("Failed to read trie buffer!");
    return false;
  }
  // The sum is taken in 64 bits: a count of 0xFFFFFFFF plus its 1 byte of padding is 4294967296,
  // which does not wrap.
  if (static_cast<int64_t>(size) + padding > left) {
    TAVO_ERROR("Truncated trie record: %u trie bytes and %u padding, %lld left",
               size, padding, static_cast<long long>(left));
    return false;
  }

  std::unique_ptr<speech::MarisaTrie> trie;
  if (mapped) {
    trie = speech::MarisaTrie::Map(resource->BufferPtr(), size);
    // The mapped trie only points into the resource, so the position is moved past it by hand, and
    // a failed seek discards the trie.
    if (trie != nullptr && !resource->Seek(FileResource::kCurrent, size)) {
      trie.reset();
    }
  } else {
    std::string buffer(size, '\0');
    if (resource->read(&buffer[0], 1, size) != size) {
      TAVO_ERROR("Failed to read trie buffer!");
      return false;
    }
    trie = speech::MarisaTrie::Read(buffer.data(), size);
  }
  if (trie == nullptr) {
    TAVO_ERROR("Failed to memory map the trie");
    return false;
  }
  // Skipping the padding leaves the resource at the next record for whoever reads after this one.
  if (padding != 0 && !resource->Seek(FileResource::kCurrent, padding)) {
    TAVO_ERROR("Failed to skip the trie padding");
    return false;
  }
  trie_ = std::move(trie);
  trie_size_ = size;
  return true;
}

bool MarisaDictionary::RestoreKey(uint32_t id, std::string* key) const {
  if (trie_ == nullptr) return false;
  std::string restored;
  if (!trie_->RestoreKey(id, &restored)) return false;
  *key = restored;
  return !key->empty();
}

bool MarisaDictionary::Build(CompressionType type) {
  // With no pending keys, the current trie and its size are left as they are.
  if (pending_keys_.empty()) return true;
  trie_ = speech::MarisaTrie::Build(pending_keys_, ConfigFlags(type));
  trie_size_ = 0;
  if (trie_ == nullptr) {
    TAVO_ERROR("Failed to build trie!");
    return false;
  }
  // The trie is serialized here only to learn the byte count that Save and Load rely on, and a
  // size past 32 bits drops the trie.
  std::string bytes;
  if (!trie_->WriteToString(&bytes) ||
      bytes.size() > std::numeric_limits<uint32_t>::max()) {
    trie_.reset();
    TAVO_ERROR("Failed to build trie!");
    return false;
  }
  trie_size_ = static_cast<uint32_t>(bytes.size());
  return true;
}

}  // namespace tavo
}  // namespace speech
