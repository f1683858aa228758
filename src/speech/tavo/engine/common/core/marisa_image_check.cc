#include "speech/tavo/engine/common/core/marisa_image_check.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "marisa.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/marisa_image_parts.h"

namespace speech {
namespace {

using marisa_image::Array;
using marisa_image::BitVectorImage;
using marisa_image::FlatVectorImage;
using marisa_image::Reader;

// The library's header: "We love Marisa." and its terminating zero.
constexpr char kHeader[] = "We love Marisa.";
constexpr size_t kHeaderBytes = sizeof(kHeader);
constexpr size_t kCacheBytes = 12;
// A cache entry's extra for a node without a link.
constexpr uint32_t kNoExtra = 0xFFFFFF;
// The top trie's cache has at least this many entries, so that a parent
// and an entry's position give the label it stands for.
constexpr size_t kMinTopCache = 256;

// One trie of the image, and the one its links lead into.
struct Trie {
  BitVectorImage louds;
  BitVectorImage terminals;
  BitVectorImage links;
  Array bases;
  FlatVectorImage extras;
  Array tail;
  BitVectorImage end_flags;
  std::unique_ptr<Trie> next;
  Array cache;
  uint32_t num_l1_nodes = 0;
  uint32_t config = 0;
  // Filled by the check: each node's parent (the root's is 0).
  std::vector<uint32_t> parents;

  size_t num_nodes() const { return louds.num_1s(); }
  size_t Link(size_t node) const {
    return bases.U8(node) | (size_t{extras.Get(links.Rank1(node))} << 8);
  }
  int depth() const { return 1 + (next != nullptr ? next->depth() : 0); }
};

bool ReadTrie(Reader* reader, int depth, Trie* trie) {
  if (!trie->louds.Read(reader) || !trie->terminals.Read(reader) ||
      !trie->links.Read(reader) || !reader->ReadArray(1, &trie->bases) ||
      !trie->extras.Read(reader) || !reader->ReadArray(1, &trie->tail) ||
      !trie->end_flags.Read(reader)) {
    return false;
  }
  if (trie->links.num_1s() != 0 && trie->tail.count == 0) {
    if (depth >= MARISA_MAX_NUM_TRIES) return false;
    trie->next = std::make_unique<Trie>();
    if (!ReadTrie(reader, depth + 1, trie->next.get())) return false;
  }
  return reader->ReadArray(kCacheBytes, &trie->cache) &&
         reader->U32(&trie->num_l1_nodes) && reader->U32(&trie->config);
}

// The LOUDS bits: "10" for the super root, then for each node in
// breadth-first order a 1 per child and a 0, and a closing 0. Each node's
// parent comes before it, so every walk towards the root ends.
bool CheckLouds(Trie* trie) {
  const BitVectorImage& louds = trie->louds;
  const size_t n = louds.num_1s();
  if (n == 0 || louds.size() != 2 * n + 2 || !louds.Bit(0) || louds.Bit(1) ||
      louds.Bit(louds.size() - 2) || louds.Bit(louds.size() - 1)) {
    return false;
  }
  trie->parents.assign(n, 0);
  size_t zeros = 0;
  size_t ones = 0;
  size_t first_level = 0;
  for (size_t p = 0; p < louds.size(); ++p) {
    if (!louds.Bit(p)) {
      ++zeros;
      continue;
    }
    if (ones > 0) {
      // The parent of node `ones` is the node whose children run holds it.
      if (zeros == 0 || zeros - 1 >= ones) return false;
      trie->parents[ones] = static_cast<uint32_t>(zeros - 1);
      if (zeros == 1) ++first_level;
    }
    ++ones;
  }
  return first_level == trie->num_l1_nodes;
}

bool CheckTail(const Trie& trie) {
  const bool has_links = trie.links.num_1s() != 0;
  if (trie.next != nullptr || !has_links) {
    return trie.tail.count == 0 && trie.end_flags.size() == 0;
  }
  if (trie.end_flags.size() == 0) {
    return trie.tail.U8(trie.tail.count - 1) == 0;  // Text: ends with 0.
  }
  return trie.end_flags.size() == trie.tail.count &&
         trie.end_flags.Bit(trie.tail.count - 1);
}

// Every link leads to a node (not the root) of the next trie or to text
// inside the tail.
bool CheckLinks(const Trie& trie) {
  size_t link_id = 0;
  for (size_t node = 0; node < trie.num_nodes(); ++node) {
    if (!trie.links.Bit(node)) continue;
    if (trie.extras.Get(link_id++) >= kNoExtra) return false;
    const size_t link = trie.Link(node);
    if (trie.next != nullptr) {
      if (link == 0 || link >= trie.next->num_nodes()) return false;
    } else if (link >= trie.tail.count ||
               (trie.end_flags.size() == 0 && trie.tail.U8(link) == 0)) {
      return false;
    }
  }
  return true;
}

// The first byte of the text that `node` stands for.
uint8_t FirstByte(const Trie& trie, size_t node) {
  if (!trie.links.Bit(node)) return trie.bases.U8(node);
  const size_t link = trie.Link(node);
  return trie.next != nullptr ? FirstByte(*trie.next, link)
                              : trie.tail.U8(link);
}

// An entry is unused (both nodes out of range: no walk can meet it) or
// repeats a node: its parent, base and extra, at the position that the walks
// look it up at: in the top trie (walked down) the hash of its parent and
// first byte, in a nested trie (walked up) the node itself.
bool CheckCache(const Trie& trie, bool top) {
  const size_t count = trie.cache.count;
  if (count == 0 || (count & (count - 1)) != 0 ||
      (top && count < kMinTopCache)) {
    return false;
  }
  const size_t n = trie.num_nodes();
  for (size_t slot = 0; slot < count; ++slot) {
    const size_t parent = trie.cache.U32(3 * slot);
    const size_t child = trie.cache.U32(3 * slot + 1);
    const uint32_t link = trie.cache.U32(3 * slot + 2);
    if (parent >= n && child >= n) continue;
    if (child == 0 || child >= n || trie.parents[child] != parent) return false;
    const uint32_t extra = trie.links.Bit(child)
                               ? trie.extras.Get(trie.links.Rank1(child))
                               : kNoExtra;
    if ((link & 0xFF) != trie.bases.U8(child) || (link >> 8) != extra) {
      return false;
    }
    const size_t hash =
        top ? parent ^ (parent << 5) ^ FirstByte(trie, child) : child;
    if ((hash & (count - 1)) != slot) return false;
  }
  return true;
}

bool CheckConfig(const Trie& trie) {
  const uint32_t config = trie.config;
  if ((config & ~static_cast<uint32_t>(MARISA_CONFIG_MASK)) != 0 ||
      static_cast<int>(config & MARISA_NUM_TRIES_MASK) != trie.depth()) {
    return false;
  }
  if (trie.tail.count == 0) return true;
  const uint32_t mode = config & MARISA_TAIL_MODE_MASK;
  return mode == static_cast<uint32_t>(trie.end_flags.size() == 0
                                           ? MARISA_TEXT_TAIL
                                           : MARISA_BINARY_TAIL);
}

bool CheckTrie(Trie* trie, bool top) {
  if (!trie->louds.Check(BitVectorImage::kSelect0And1) ||
      !trie->terminals.Check(BitVectorImage::kSelect1) ||
      !trie->links.Check(BitVectorImage::kNoSelect) ||
      !trie->end_flags.Check(BitVectorImage::kBitsOnly)) {
    return false;
  }
  if (!CheckLouds(trie)) {
    TAVO_ERROR("Trie image: the node structure is not a tree");
    return false;
  }
  const size_t n = trie->num_nodes();
  // The top trie's terminal flags have one more bit, always 0; the nested
  // tries keep none.
  const bool terminals_fit =
      top ? trie->terminals.size() == n + 1 && !trie->terminals.Bit(n)
          : trie->terminals.size() == 0;
  if (!terminals_fit || trie->links.size() != n || trie->bases.count != n ||
      trie->links.Bit(0) || !trie->extras.Check(trie->links.num_1s())) {
    TAVO_ERROR("Trie image: node arrays do not match %zu nodes", n);
    return false;
  }
  if (!CheckTail(*trie)) {
    TAVO_ERROR("Trie image: tail does not match the links");
    return false;
  }
  if (trie->next != nullptr && !CheckTrie(trie->next.get(), false)) {
    return false;
  }
  if (!CheckLinks(*trie)) {
    TAVO_ERROR("Trie image: a link leads nowhere");
    return false;
  }
  if (!CheckCache(*trie, top)) {
    TAVO_ERROR("Trie image: cache does not match the nodes");
    return false;
  }
  if (!CheckConfig(*trie)) {
    TAVO_ERROR("Trie image: settings %x do not match the tries", trie->config);
    return false;
  }
  return true;
}

void AddKeyText(const Trie& trie, std::vector<MarisaImageSpan>* spans) {
  spans->push_back({trie.bases.begin, trie.bases.end()});
  spans->push_back({trie.extras.units().begin, trie.extras.units().end()});
  spans->push_back({trie.tail.begin, trie.tail.end()});
  if (trie.next != nullptr) AddKeyText(*trie.next, spans);
}

}  // namespace

bool CheckMarisaImage(const void* bytes, size_t size,
                      std::vector<MarisaImageSpan>* key_text) {
  const uint8_t* image = static_cast<const uint8_t*>(bytes);
  if (size < kHeaderBytes || memcmp(image, kHeader, kHeaderBytes) != 0) {
    TAVO_ERROR("Trie image: no trie header");
    return false;
  }
  Reader reader(image, size);
  Trie trie;
  if (!reader.Skip(kHeaderBytes) || !ReadTrie(&reader, 1, &trie)) {
    TAVO_ERROR("Trie image: arrays do not fit in its %zu bytes", size);
    return false;
  }
  for (size_t i = reader.position(); i < size; ++i) {
    if (image[i] != 0) {
      TAVO_ERROR("Trie image: bytes after the trie");
      return false;
    }
  }
  if (!CheckTrie(&trie, true)) return false;
  if (key_text != nullptr) AddKeyText(trie, key_text);
  return true;
}

}  // namespace speech
