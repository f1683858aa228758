/*
 * Parses and checks the building blocks of a serialised marisa-trie image in place: Reader walks a
 * byte buffer by position and refuses any read past its end, and ReadArray takes a 64-bit byte
 * length, that many bytes and zero padding to eight bytes, recording where they lie.
 * BitVectorImage and FlatVectorImage first Read their arrays and counts; Check then recomputes
 * popcounts, rank entries, select samples and value widths from the raw words and compares them
 * with what the image stores. Rank1 and Get index the image with no bounds checks of their own, so
 * they need a vector that Check accepted.
 */
#include "speech/tavo/engine/common/core/marisa_image_parts.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace marisa_image {
namespace {

// A rank entry covers a 512-bit block of eight 64-bit words and is three uint32_t fields; a select
// sample is taken at every 512th sought bit.
constexpr size_t kBitsPerRank = 512;
constexpr size_t kBitsPerSelect = 512;
constexpr size_t kRankBytes = 12;

size_t PopCount(uint64_t x) {
  return static_cast<size_t>(__builtin_popcountll(x));
}

// The rank index entry the library builds: the 1s before the 512-bit block
// and, for each further 64-bit word of the block, the 1s of the block before
// it, packed into 7, 8, 8, 9 | 9, 9, 9 bits.
void PackRanks(size_t abs, const size_t rel[8], uint32_t out[3]) {
  out[0] = static_cast<uint32_t>(abs);
  // rel[0] is always 0 and is not stored; rel[k] is at most 64k, which sets the widths: 64 fits 7
  // bits, 128 and 192 fit 8, 256 up to 448 need 9.
  out[1] =
      static_cast<uint32_t>((rel[1] & 0x7F) | ((rel[2] & 0xFF) << 7) |
                            ((rel[3] & 0xFF) << 15) | ((rel[4] & 0x1FF) << 23));
  out[2] = static_cast<uint32_t>((rel[5] & 0x1FF) | ((rel[6] & 0x1FF) << 9) |
                                 ((rel[7] & 0x1FF) << 18));
}

}  // namespace

// Reads and advances only when all four bytes remain; on false the position is unchanged, as in
// U64 and Skip.
bool Reader::U32(uint32_t* value) {
  if (left() < 4) return false;
  memcpy(value, here(), 4);
  position_ += 4;
  return true;
}

bool Reader::U64(uint64_t* value) {
  if (left() < 8) return false;
  memcpy(value, here(), 8);
  position_ += 8;
  return true;
}

bool Reader::Skip(size_t count) {
  if (count > left()) return false;
  position_ += count;
  return true;
}

bool Reader::ReadArray(size_t element_size, Array* array) {
  uint64_t total = 0;
  // The length is in bytes and must be whole elements within what is left: a 13-byte total fails
  // for 4-byte elements.
  if (!U64(&total) || total > left() || total % element_size != 0) {
    return false;
  }
  array->data = here();
  array->begin = position_;
  array->count = static_cast<size_t>(total / element_size);
  array->element_size = element_size;
  // Arrays are padded with zeros to a multiple of 8 bytes: a total of 13 needs 3 padding bytes, 16
  // needs none. Skip(total) cannot fail after the check above; only the padding can run out.
  const size_t padding = static_cast<size_t>((8 - total % 8) % 8);
  if (!Skip(static_cast<size_t>(total)) || padding > left()) return false;
  for (size_t i = 0; i < padding; ++i) {
    if (here()[i] != 0) return false;
  }
  return Skip(padding);
}

bool BitVectorImage::Read(Reader* reader) {
  uint32_t size = 0;
  uint32_t num_1s = 0;
  // Parts are read in the image's order: words, bit count, 1 count, rank entries, then 0- and
  // 1-select samples; the counts are kept only once all have been read.
  if (!reader->ReadArray(8, &units_) || !reader->U32(&size) ||
      !reader->U32(&num_1s) || !reader->ReadArray(kRankBytes, &ranks_) ||
      !reader->ReadArray(4, &select0s_) || !reader->ReadArray(4, &select1s_)) {
    return false;
  }
  size_ = size;
  num_1s_ = num_1s;
  return true;
}

bool BitVectorImage::Check(Selects selects) const {
  const size_t words = (size_ + 63) / 64;
  if (units_.count != words) {
    TAVO_ERROR("Trie image: %zu words for %zu bits", units_.count, size_);
    return false;
  }
  size_t ones = 0;
  for (size_t w = 0; w < words; ++w) ones += PopCount(units_.U64(w));
  // Bits past size_ in the last word must be clear: 100 bits take 2 words, and bits 36 to 63 of
  // the second must be 0.
  if (size_ % 64 != 0 && (units_.U64(words - 1) >> (size_ % 64)) != 0) {
    TAVO_ERROR("Trie image: bits set past the end of a bit vector");
    return false;
  }
  if (ones != num_1s_) {
    TAVO_ERROR("Trie image: bit vector holds %zu 1s, says %zu", ones, num_1s_);
    return false;
  }
  // A vector the library never indexed (a tail's end flags, an unused one)
  // has no indexes at all.
  const bool no_index =
      ranks_.count == 0 && select0s_.count == 0 && select1s_.count == 0;
  // An empty vector with no indexes passes for any request; kBitsOnly passes only when there is no
  // index.
  if (selects == kBitsOnly || (size_ == 0 && no_index)) {
    if (no_index) return true;
    TAVO_ERROR("Trie image: indexes on a bit vector that has none");
    return false;
  }
  if (!CheckRanks()) {
    TAVO_ERROR("Trie image: rank index does not match its bit vector");
    return false;
  }
  const Array none;
  // Bit 2 of selects asks for the 0-select samples, bit 1 for the 1-select ones; an index not
  // asked for is checked against an empty array, which passes, and must then itself be empty.
  if (!CheckSelects(false, (selects & 2) != 0 ? select0s_ : none) ||
      !CheckSelects(true, (selects & 1) != 0 ? select1s_ : none) ||
      ((selects & 2) == 0 && select0s_.count != 0) ||
      ((selects & 1) == 0 && select1s_.count != 0)) {
    TAVO_ERROR("Trie image: select index does not match its bit vector");
    return false;
  }
  return true;
}

bool BitVectorImage::CheckRanks() const {
  const size_t blocks = (size_ + kBitsPerRank - 1) / kBitsPerRank;
  // One entry per 512-bit block plus a final one: 1000 bits make 2 blocks and 3 entries.
  if (ranks_.count != blocks + 1) return false;
  const size_t words = units_.count;
  size_t abs = 0;
  for (size_t b = 0; b <= blocks; ++b) {
    size_t rel[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    size_t in_block = 0;
    // The final entry (b == blocks) skips this loop, so its relative counts are all 0 and abs is
    // the total of 1s, which lets Rank1 answer at i = size_ when size_ is a multiple of 512.
    for (size_t k = 0; k < 8 && b < blocks; ++k) {
      rel[k] = in_block;
      const size_t w = b * 8 + k;
      if (w < words) in_block += PopCount(units_.U64(w));
    }
    uint32_t expected[3];
    PackRanks(abs, rel, expected);
    if (memcmp(expected, ranks_.data + kRankBytes * b, kRankBytes) != 0) {
      return false;
    }
    abs += in_block;
  }
  return true;
}

bool BitVectorImage::CheckSelects(bool ones, const Array& samples) const {
  if (samples.count == 0) return true;
  const size_t count = ones ? num_1s_ : size_ - num_1s_;
  // One sample per 512 sought bits, rounded up, plus one closing sample: 1000 1s need 3.
  if (samples.count != (count + kBitsPerSelect - 1) / kBitsPerSelect + 1) {
    return false;
  }
  // Word by word: the sample of the next 512th bit sought sits in the word
  // whose count reaches it.
  size_t seen = 0;
  size_t next = 0;
  for (size_t w = 0; w < units_.count; ++w) {
    // For 0s the word is inverted; bits past size_ in a partial last word are then masked so they
    // do not count as 0s, and the shift stays below 64 because a full last word fails the test.
    uint64_t word = ones ? units_.U64(w) : ~units_.U64(w);
    if (64 * (w + 1) > size_) word &= (uint64_t{1} << (size_ % 64)) - 1;
    const size_t in_word = PopCount(word);
    while (next * kBitsPerSelect < seen + in_word) {
      uint64_t rest = word;
      // Clearing the lowest set bit (next * 512 - seen) times leaves the sought bit lowest: with
      // seen 500 and next 1, 12 bits are cleared and ctz finds this word's 13th set bit, sought
      // bit 512 overall.
      for (size_t k = seen; k < next * kBitsPerSelect; ++k) rest &= rest - 1;
      const size_t at = 64 * w + static_cast<size_t>(__builtin_ctzll(rest));
      if (samples.U32(next++) != at) return false;
    }
    seen += in_word;
  }
  // Every sample but the last must have been matched, and the last must equal size_.
  return next == samples.count - 1 && samples.U32(next) == size_;
}

// Example i = 700: block 1, word 10 is its third, so field 1 bits 7 to 14 are added, then the 1s
// in the low 60 bits of word 10. i may be at most size_.
size_t BitVectorImage::Rank1(size_t i) const {
  const size_t block = i / kBitsPerRank;
  const uint8_t* entry = ranks_.data + kRankBytes * block;
  uint32_t fields[3];
  memcpy(fields, entry, kRankBytes);
  size_t rank = fields[0];
  const size_t word = (i / 64) % 8;
  switch (word) {
    case 0:
      break;
    case 1:
      rank += fields[1] & 0x7F;
      break;
    case 2:
      rank += (fields[1] >> 7) & 0xFF;
      break;
    case 3:
      rank += (fields[1] >> 15) & 0xFF;
      break;
    case 4:
      rank += (fields[1] >> 23) & 0x1FF;
      break;
    case 5:
      rank += fields[2] & 0x1FF;
      break;
    case 6:
      rank += (fields[2] >> 9) & 0x1FF;
      break;
    default:
      rank += (fields[2] >> 18) & 0x1FF;
      break;
  }
  if (i % 64 != 0) {
    rank += PopCount(units_.U64(i / 64) & ((uint64_t{1} << (i % 64)) - 1));
  }
  return rank;
}

bool FlatVectorImage::Read(Reader* reader) {
  uint64_t size = 0;
  // The value count is 64-bit in the image and is refused when it does not fit in size_t.
  if (!reader->ReadArray(8, &units_) || !reader->U32(&value_size_) ||
      !reader->U32(&mask_) || !reader->U64(&size) || size > SIZE_MAX) {
    return false;
  }
  size_ = static_cast<size_t>(size);
  return true;
}

bool FlatVectorImage::Check(size_t expected_size) const {
  // mask_ must be exactly the low value_size_ bits, 0 for zero-width values: 20 bits give 0xFFFFF.
  if (value_size_ > 32 ||
      mask_ != (value_size_ == 0 ? 0 : 0xFFFFFFFFu >> (32 - value_size_))) {
    TAVO_ERROR("Trie image: packed values of %u bits with mask %x", value_size_,
               mask_);
    return false;
  }
  if (size_ != expected_size) {
    TAVO_ERROR("Trie image: %zu packed values for %zu links", size_,
               expected_size);
    return false;
  }
  const uint64_t bits = uint64_t{value_size_} * size_;
  // No values take no words, zero-width values still take one, otherwise the bits round up: 10
  // values of 20 bits are 200 bits in 4 words, and bits 8 to 63 of the last must be 0.
  const size_t words = size_ == 0 ? 0
                       : value_size_ == 0
                           ? 1
                           : static_cast<size_t>((bits + 63) / 64);
  if (units_.count != words) {
    TAVO_ERROR("Trie image: %zu words for %zu packed values", units_.count,
               size_);
    return false;
  }
  if (words != 0 && bits % 64 != 0 &&
      (units_.U64(words - 1) >> (bits % 64)) != 0) {
    TAVO_ERROR("Trie image: bits set past the packed values");
    return false;
  }
  // The OR of all values has the bit length of the widest one, which must equal value_size_:
  // values 3 and 5 OR to 7, width 3. The width < 32 stop keeps the shift below 32.
  uint32_t largest = 0;
  for (size_t i = 0; i < size_; ++i) largest |= Get(i);
  uint32_t width = 0;
  while ((largest >> width) != 0 && width < 32) ++width;
  if (width != value_size_) {
    TAVO_ERROR("Trie image: packed values of %u bits are %u bits wide",
               value_size_, width);
    return false;
  }
  return true;
}

uint32_t FlatVectorImage::Get(size_t i) const {
  if (value_size_ == 0) return 0;
  const uint64_t pos = uint64_t{value_size_} * i;
  const size_t unit = static_cast<size_t>(pos / 64);
  const unsigned offset = static_cast<unsigned>(pos % 64);
  uint64_t value = units_.U64(unit) >> offset;
  // A value can straddle two words: the 20-bit value at index 3 starts at bit 60, taking 4 bits
  // from word 0 and 16 from word 1; the left shift is then below value_size_.
  if (offset + value_size_ > 64) value |= units_.U64(unit + 1) << (64 - offset);
  return static_cast<uint32_t>(value & mask_);
}

}  // namespace marisa_image
}  // namespace speech
