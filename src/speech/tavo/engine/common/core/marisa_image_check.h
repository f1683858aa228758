// A check of a serialised marisa-trie 0.2 image before the library maps it.
//
// The library checks, when mapping, only that its arrays fit in the bytes;
// look-ups then follow the links inside them without bounds checks. This
// parses the image as the library does and checks everything a look-up, a
// reverse look-up or a search follows: the bit vectors against their rank and
// select indexes, the LOUDS tree (every node's parent before it, the first
// level count), the terminal and link flags, bases and extras against the
// node count, every link into the tail (terminated) or into the next trie,
// each nested trie in turn, and every cache entry
// against the node it stands for. Only key text stays unchecked: a changed
// label, link target or tail byte gives a well-formed trie of other keys.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_IMAGE_CHECK_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_IMAGE_CHECK_H_

#include <cstddef>
#include <vector>

namespace speech {

// Bytes [begin, end) of an image.
struct MarisaImageSpan {
  size_t begin;
  size_t end;
};

// True when the `size` bytes at `bytes` are a trie image the library may map
// and query safely (bytes past the image must be 0); false after an error
// line. When `key_text` is given it receives the spans that hold key text:
// the bases, the extras and the tails of every trie.
bool CheckMarisaImage(const void* bytes, size_t size,
                      std::vector<MarisaImageSpan>* key_text = nullptr);

}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_IMAGE_CHECK_H_
