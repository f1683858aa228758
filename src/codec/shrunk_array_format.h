// The bit layout of shrunk arrays, shared by the reader and the validator.
// Not part of the public interface: include codec/shrunk_array.h.
//
// Header word H0: bits 0-6 main width of profile 3, bits 7-12 lexicon width 6
// minus 1, bits 13-63 the offset base (the bit position where the lexicon
// area ends). H1: main width / lexicon width of profiles 0, 1, 2 in 7-bit
// fields from bit 0, lexicon width 3 at bit 42, lexicon widths 4 and 5 minus 1
// in 6-bit fields at bits 49 and 55, bits 61-62 zero, bit 63 the profiled
// flag.
//
// Profiled arrays keep one block of five words per 128 values from word
// offset_base / 64 on: tag words 0 and 1, the position word (bits 13-63: the
// bit position B of value 32's field; bits 0-12: the width M of the fields of
// values 32 to 95), tag words 2 and 3. A tag word holds 32 2-bit tags.

#ifndef CODEC_SHRUNK_ARRAY_FORMAT_H_
#define CODEC_SHRUNK_ARRAY_FORMAT_H_

#include <cstdint>
#include <cstring>

#include "logging/decoder_logger.h"

namespace shrunk_array_internal {

constexpr int kNumProfiles = 4;
constexpr int kNumLexicons = 7;
constexpr int kValuesPerBlock = 128;
constexpr int kWordsPerBlock = 5;

// The header's fields, and the positions derived from them.
struct DecodedHeader {
  int main_width[kNumProfiles];
  // 0-2: lexicons of profiles 0-2; 3-6: sub-lexicons 0-3 of the last
  // lexicon. Width 0 means no lexicon (for 3: no last lexicon).
  int lex_width[kNumLexicons];
  bool profiled;
  uint64_t offset_base;
  // Bit positions where the lexicons of profiles 0, 1, 2 and the last
  // lexicon end (each is stored downward from its base).
  int64_t lex_base[kNumProfiles];
  // Cumulative widths of the last lexicon's sub-lexicons (c0 to c3).
  int64_t last_cum[4];
  // Bits 61-62 of H1, which must be zero.
  int reserved;
};

// Splits the header into its fields; checks nothing. Derived positions use
// wrapping 64-bit arithmetic, so a nonsensical header yields nonsensical
// positions but no undefined behaviour.
void DecodeHeader(const uint64_t* header, DecodedHeader* out);

// Loads word `index` without assuming 8-byte alignment.
inline uint64_t LoadWord(const unsigned char* words, uint64_t index) {
  uint64_t word;
  std::memcpy(&word, words + 8 * index, sizeof(word));
  return word;
}

// The field of `width` (1 to 64) bits at bit `position`. Reads the word of
// the field's first bit and the word of its last bit (the same word when the
// field does not straddle), without branching on straddling.
inline uint64_t ReadBitField(const unsigned char* words, uint64_t position,
                             int width) {
  CHECK_LE(width, 64);
  CHECK_GE(width, 1);
  const unsigned s = position % 64;
  const uint64_t low = LoadWord(words, position / 64) >> s;
  const uint64_t high = LoadWord(words, (position + width - 1) / 64)
                        << ((64 - s) % 64);
  const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  return (low | high) & mask;
}

// kTagMapDecodeTable[b] holds in its bytes 0 to 3 the number of tags 0, 1, 2
// and 3 among the four 2-bit tags of byte b.
struct TagMapTable {
  uint32_t entry[256];
};

constexpr TagMapTable MakeTagMapTable() {
  TagMapTable table{};
  for (int b = 0; b < 256; ++b) {
    uint32_t counts = 0;
    for (int j = 0; j < 4; ++j)
      counts += uint32_t{1} << (8 * ((b >> 2 * j) & 3));
    table.entry[b] = counts;
  }
  return table;
}

inline constexpr TagMapTable kTagMapDecodeTable = MakeTagMapTable();

// The sum of the main widths of the 32 tags of `tags`, of which the
// `masked_out` ones cleared by the caller (read as tag 0) are not counted.
inline uint64_t SumTagWidths(uint64_t tags, int masked_out,
                             const int* main_width) {
  uint32_t counts = 0;
  for (int b = 0; b < 8; ++b) {
    counts += kTagMapDecodeTable.entry[(tags >> (8 * b)) & 0xff];
  }
  const uint64_t count0 = (counts & 0xff) - masked_out;
  return count0 * main_width[0] + ((counts >> 8) & 0xff) * main_width[1] +
         ((counts >> 16) & 0xff) * main_width[2] +
         (counts >> 24) * main_width[3];
}

// Where the tag of value `index` of a profiled array lies and where its field
// starts, computed from the block's tag word and position word alone.
struct BlockLookup {
  uint64_t tag_word_index;  // word holding the tag
  uint64_t tag_bits;        // that word shifted so the tag is in bits 0-1
  uint64_t position;        // bit position of the value's field
};

inline BlockLookup LookUpInBlock(const unsigned char* words,
                                 const DecodedHeader& h, uint32_t index) {
  BlockLookup r;
  const uint32_t k = index % kValuesPerBlock;
  const uint64_t block_word =
      h.offset_base / 64 + uint64_t{kWordsPerBlock} * (index / kValuesPerBlock);
  // Block words 0, 1, 3, 4 hold the tags of the four quarters.
  r.tag_word_index = block_word + k / 64 + k / 32;
  const uint64_t tag_word = LoadWord(words, r.tag_word_index);
  const uint64_t position_word = LoadWord(words, block_word + 2);
  const unsigned s = 2 * (k % 32);
  r.tag_bits = tag_word >> s;
  uint64_t start = position_word >> 13;          // B: the field of value 32
  if (k >= 64) start += position_word & 0x1fff;  // B + M: value 96
  if (k % 64 < 32) {
    // Quarters 0 and 2 count back over the value and the rest of its quarter.
    start -= SumTagWidths(r.tag_bits, k % 32, h.main_width);
  } else {
    // Quarters 1 and 3 count forward over the quarter's earlier values.
    const uint64_t before = tag_word & ((uint64_t{1} << s) - 1);
    start += SumTagWidths(before, 32 - k % 32, h.main_width);
  }
  r.position = start;
  return r;
}

}  // namespace shrunk_array_internal

#endif  // CODEC_SHRUNK_ARRAY_FORMAT_H_
