// Checks shrunk arrays read from outside before anything decodes them, so
// that damaged data fails a load instead of steering reads out of bounds.

#include <cstdint>

#include "codec/shrunk_array.h"
#include "codec/shrunk_array_format.h"
#include "logging/decoder_logger.h"

using shrunk_array_internal::BlockLookup;
using shrunk_array_internal::DecodedHeader;
using shrunk_array_internal::ReadBitField;

namespace {

// The largest offset base the header can hold; no lexicon can be larger.
constexpr int kMaxLexiconMainWidth = 51;

// One past the last bit of `num_words` words. Far larger than any array the
// header can describe, so huge counts are capped instead of overflowing.
uint64_t EndBit(uint64_t num_words) {
  constexpr uint64_t kMaxWords = uint64_t{1} << 56;
  return 64 * (num_words < kMaxWords ? num_words : kMaxWords);
}

// Whether the entry of the last lexicon that `code` selects lies at or above
// bit 0 (it always lies below the lexicon base).
bool LastLexiconEntryInside(const DecodedHeader& h, uint64_t code) {
  const uint64_t base = h.lex_base[3];
  const uint64_t row_width = h.last_cum[3];
  if (code / 4 > base / row_width) return false;
  return (code / 4) * row_width + h.last_cum[code % 4] <= base;
}

bool CheckHeader(const DecodedHeader& h, uint64_t num_words) {
  for (int p = 0; p < shrunk_array_internal::kNumProfiles; ++p) {
    if (h.main_width[p] > 64) {
      LOG(ERROR) << "ShrunkArray: main width " << h.main_width[p]
                 << " of profile " << p << " is above 64";
      return false;
    }
  }
  for (int l = 0; l < 4; ++l) {
    if (h.lex_width[l] > 64) {
      LOG(ERROR) << "ShrunkArray: lexicon width " << h.lex_width[l]
                 << " of lexicon " << l << " is above 64";
      return false;
    }
  }
  if (h.reserved != 0) {
    LOG(ERROR) << "ShrunkArray: reserved header bits are set";
    return false;
  }
  if (h.offset_base > EndBit(num_words)) {
    LOG(ERROR) << "ShrunkArray: lexicon area ends at bit " << h.offset_base
               << ", beyond the " << num_words << " words";
    return false;
  }
  if (h.profiled && h.offset_base % 64 != 0) {
    LOG(ERROR) << "ShrunkArray: block area starts inside a word (bit "
               << h.offset_base << ")";
    return false;
  }
  uint64_t lexicon_bits = 0;
  for (int p = 0; p < 3; ++p) {
    if (h.lex_width[p] == 0) continue;
    if (h.main_width[p] > kMaxLexiconMainWidth) {
      LOG(ERROR) << "ShrunkArray: lexicon of profile " << p << " has 2^"
                 << h.main_width[p] << " entries";
      return false;
    }
    lexicon_bits += static_cast<uint64_t>(h.lex_width[p]) << h.main_width[p];
  }
  if (lexicon_bits > h.offset_base) {
    LOG(ERROR) << "ShrunkArray: lexicons of " << lexicon_bits
               << " bits do not fit below bit " << h.offset_base;
    return false;
  }
  return true;
}

// The bits of the block area of a profiled array of `count` values.
uint64_t BlockAreaBits(uint64_t count) {
  const uint64_t r = (count - 1) % 128 + 1;
  const uint64_t padded = r <= 64   ? count - r + 64
                          : r <= 96 ? count - r + 96
                                    : count;
  return 2 * padded + 64 * ((count - 1) / 128 + 1);
}

bool CheckValue(const unsigned char* words, const DecodedHeader& h, int profile,
                uint64_t position, uint32_t index) {
  if (profile != 3 || h.lex_width[3] == 0) return true;
  const int width = h.main_width[3];
  const uint64_t code = width == 0 ? 0 : ReadBitField(words, position, width);
  if (LastLexiconEntryInside(h, code)) return true;
  LOG(ERROR) << "ShrunkArray: value " << index << " refers to entry " << code
             << " of the last lexicon, below the first word";
  return false;
}

}  // namespace

bool ShrunkArray::Validate(const uint64_t* words, uint64_t num_words,
                           const uint64_t* header, uint32_t count) {
  DecodedHeader h;
  shrunk_array_internal::DecodeHeader(header, &h);
  if (!CheckHeader(h, num_words)) return false;
  if (count == 0) return true;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
  const uint64_t end = EndBit(num_words);

  if (!h.profiled) {
    const uint64_t base = h.lex_base[3];
    const int width = h.main_width[3];
    if (width * uint64_t{count} > end - base) {
      LOG(ERROR) << "ShrunkArray: " << count << " values of " << width
                 << " bits do not fit in " << num_words << " words";
      return false;
    }
    const uint32_t checked = width == 0 ? 1 : count;
    for (uint32_t i = 0; i < checked; ++i) {
      if (!CheckValue(bytes, h, 3, base + uint64_t{i} * width, i)) {
        return false;
      }
    }
    return true;
  }

  if (BlockAreaBits(count) > end - h.offset_base) {
    LOG(ERROR) << "ShrunkArray: the tags of " << count
               << " values do not fit in " << num_words << " words";
    return false;
  }
  // Every field must lie inside the words, and each must start where the
  // previous one ends, so that sequential and random reads agree.
  uint64_t expected = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const BlockLookup r = shrunk_array_internal::LookUpInBlock(bytes, h, i);
    const int profile = r.tag_bits & 3;
    const int width = h.main_width[profile];
    if (r.position > end - width || (i > 0 && r.position != expected)) {
      LOG(ERROR) << "ShrunkArray: the field of value " << i
                 << " is misplaced (bit " << r.position << ")";
      return false;
    }
    if (!CheckValue(bytes, h, profile, r.position, i)) return false;
    expected = r.position + width;
  }
  return true;
}

bool ShrunkArray::IsConstant(const uint64_t* header) {
  DecodedHeader h;
  shrunk_array_internal::DecodeHeader(header, &h);
  return !h.profiled && h.main_width[3] == 0;
}
