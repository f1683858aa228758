// A vector of bits packed into 32-bit words: bit i is bit (i mod 32), counted
// from the least significant, of word i / 32.
//
// A vector either owns its words or, after LoadMemoryMapped, uses them in
// place inside a memory-backed FileResource, which must then stay open and
// unchanged for as long as the vector is used.
//
// Vectors sized by this class hold n / 32 + 1 words for n bits (one more than
// needed when n is a multiple of 32); files carry that word count. Record
// format (little-endian): word count W (uint32), bit count (uint32), W words.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_BIT_VECTOR_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_BIT_VECTOR_H_

#include <cstdint>

namespace speech {
namespace tavo {

class FileResource;

class BitVector {
 public:
  // Entry k has only bit k set; maskbit's entry k has every bit but bit k.
  static const uint32_t pickbit[32];
  static const uint32_t maskbit[32];

  // Empty and owning: no words, no bits.
  BitVector() = default;
  // `n` bits, all `value`; n = 0 gives no words at all.
  BitVector(uint32_t n, bool value);
  // Deep copies: the result owns its words even when `other` maps a file.
  BitVector(const BitVector& other);
  BitVector& operator=(const BitVector& other);
  ~BitVector();

  // Sets bit i; an index at or beyond the size is a fatal error.
  void set(uint32_t i);
  // Bit i; i must be below the size (unchecked: used in per-frame loops).
  bool get(uint32_t i) const { return (words_[i >> 5] & pickbit[i & 31]) != 0; }
  // Sets or clears bit i; i must be below the size, and the vector must own
  // its words (unchecked, like get).
  void assign(uint32_t i, bool value) {
    if (value) {
      words_[i >> 5] |= pickbit[i & 31];
    } else {
      words_[i >> 5] &= maskbit[i & 31];
    }
  }

  uint32_t size() const { return num_bits_; }
  // The words holding the bits, num_words() of them.
  uint32_t num_words() const { return num_words_; }
  const uint32_t* words() const { return words_; }
  // Whether the words belong to the vector (false after LoadMemoryMapped).
  bool owns_words() const { return owns_words_; }

  // Makes the size n with n / 32 + 1 words; bits from the old size up to n
  // read as `value`, bits below both sizes are kept. A vector that mapped
  // its words first takes a copy of them.
  void resize(uint32_t n, bool value);

  // Writes the record; false at the first short write.
  bool Save(FileResource* resource) const;
  // Reads the counts and uses the words in place; the resource must be
  // memory-backed. False for a record that runs past the end of the data.
  bool LoadMemoryMapped(FileResource* resource);
  // Reads the counts and a copy of the words, from any resource.
  bool Load(FileResource* resource);

 private:
  void FreeWords();
  // Replaces mapped words by an owned copy of them.
  void TakeOwnership();
  // Reads the two counts and checks them against each other and against the
  // bytes left in `resource`.
  static bool ReadCounts(FileResource* resource, uint32_t* num_words,
                         uint32_t* num_bits);

  bool owns_words_ = true;
  uint32_t* words_ = nullptr;
  uint32_t num_words_ = 0;
  uint32_t num_bits_ = 0;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_BIT_VECTOR_H_
