// The building blocks of a serialised marisa-trie 0.2 image, parsed the way
// the library maps them, with their checks: arrays (a 64-bit byte count, the
// elements, zero padding to 8 bytes), bit vectors with their rank and select
// indexes, and packed integer vectors.
//
// Nothing here trusts a count from the image: every array is checked against
// the bytes left before it is used, and every element is read with memcpy
// (the image may sit at any alignment).

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_IMAGE_PARTS_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_IMAGE_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace speech {
namespace marisa_image {

// A run of fixed-size elements inside the image.
struct Array {
  const uint8_t* data = nullptr;
  size_t begin = 0;  // Offset of the first element in the image.
  size_t count = 0;
  size_t element_size = 1;

  size_t end() const { return begin + count * element_size; }
  uint8_t U8(size_t i) const { return data[i]; }
  uint32_t U32(size_t i) const {
    uint32_t v;
    memcpy(&v, data + 4 * i, 4);
    return v;
  }
  uint64_t U64(size_t i) const {
    uint64_t v;
    memcpy(&v, data + 8 * i, 8);
    return v;
  }
};

// Reads the image from the front; every read fails rather than run past
// the end.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool U32(uint32_t* value);
  bool U64(uint64_t* value);
  bool Skip(size_t count);
  // An array of `element_size`-byte elements with its byte count in front
  // and its zero padding behind.
  bool ReadArray(size_t element_size, Array* array);

  size_t position() const { return position_; }
  size_t left() const { return size_ - position_; }
  const uint8_t* here() const { return bytes_ + position_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

// A bit vector: 64-bit words, size, number of 1s, rank index (12 bytes per
// 512 bits, plus one), select samples of the 0s and of the 1s.
class BitVectorImage {
 public:
  // Which indexes the library keeps for the vector: none (bits only), the
  // rank index alone, or with select samples of the 1s or of both.
  enum Selects { kNoSelect = 0, kSelect1 = 1, kSelect0And1 = 3, kBitsOnly = 4 };

  bool Read(Reader* reader);
  // The words, counts and indexes agree with each other exactly as the
  // library builds them (bits past the size are 0).
  bool Check(Selects selects) const;

  size_t size() const { return size_; }
  size_t num_1s() const { return num_1s_; }
  bool Bit(size_t i) const { return (units_.U64(i / 64) >> (i % 64)) & 1; }
  // The number of 1s before position `i` (at most the size).
  size_t Rank1(size_t i) const;
  const Array& units() const { return units_; }

 private:
  bool CheckRanks() const;
  bool CheckSelects(bool ones, const Array& samples) const;

  Array units_;
  size_t size_ = 0;
  size_t num_1s_ = 0;
  Array ranks_;
  Array select0s_;
  Array select1s_;
};

// Values of a fixed bit width packed into 64-bit words.
class FlatVectorImage {
 public:
  bool Read(Reader* reader);
  // There are `expected_size` values, the width is that of the largest, the
  // mask matches it, the words hold exactly the values and their unused
  // bits are 0.
  bool Check(size_t expected_size) const;

  size_t size() const { return size_; }
  uint32_t Get(size_t i) const;
  const Array& units() const { return units_; }

 private:
  Array units_;
  uint32_t value_size_ = 0;
  uint32_t mask_ = 0;
  size_t size_ = 0;
};

}  // namespace marisa_image
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_MARISA_IMAGE_PARTS_H_
