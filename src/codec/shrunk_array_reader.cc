// The shrunk-array reader: decodes values by index straight from the words.

#include <cstdint>

#include "codec/shrunk_array.h"
#include "codec/shrunk_array_format.h"
#include "logging/decoder_logger.h"

namespace shrunk_array_internal {

void DecodeHeader(const uint64_t* header, DecodedHeader* out) {
  const uint64_t h0 = header[0];
  const uint64_t h1 = header[1];
  out->main_width[3] = h0 & 0x7f;
  out->lex_width[6] = ((h0 >> 7) & 0x3f) + 1;
  out->offset_base = h0 >> 13;
  for (int p = 0; p < 3; ++p) {
    out->main_width[p] = (h1 >> (14 * p)) & 0x7f;
    out->lex_width[p] = (h1 >> (14 * p + 7)) & 0x7f;
  }
  out->lex_width[3] = (h1 >> 42) & 0x7f;
  out->lex_width[4] = ((h1 >> 49) & 0x3f) + 1;
  out->lex_width[5] = ((h1 >> 55) & 0x3f) + 1;
  out->reserved = (h1 >> 61) & 3;
  out->profiled = (h1 >> 63) != 0;

  // The lexicons of profiles 0 to 2 lie below the offset base, each taking
  // its width times 2^main width bits; the last lexicon lies below base 3.
  uint64_t base = out->offset_base;
  out->lex_base[0] = static_cast<int64_t>(base);
  for (int p = 0; p < 3; ++p) {
    const int m = out->main_width[p];
    const uint64_t entries = m < 64 ? uint64_t{1} << m : 0;
    base -= static_cast<uint64_t>(out->lex_width[p]) * entries;
    out->lex_base[p + 1] = static_cast<int64_t>(base);
  }
  int64_t cum = 0;
  for (int j = 0; j < 4; ++j) {
    cum += out->lex_width[3 + j];
    out->last_cum[j] = cum;
  }
}

namespace {

class ReaderImpl : public ShrunkArray::Reader {
 public:
  ReaderImpl() {
    static const uint64_t kZeroHeader[2] = {0, 0};
    BindImpl(nullptr, kZeroHeader);
  }

  void BindImpl(const uint64_t* words, const uint64_t* header) {
    words_ = reinterpret_cast<const unsigned char*>(words);
    DecodeHeader(header, &h_);
    next_index_ = -1;
    next_position_ = 0;
    tag_word_ = nullptr;
    tag_bits_ = 0;
  }

  uint64_t GetImpl(uint32_t index) {
    if (!h_.profiled) return GetUnprofiled(index);
    uint64_t position;
    if (index == next_index_) {
      if (index % 32 == 0) {
        // The next tag word; after tag word 1 step over the position word.
        tag_word_ += index % kValuesPerBlock == 64 ? 16 : 8;
        tag_bits_ = LoadWord(tag_word_, 0);
      } else {
        tag_bits_ >>= 2;
      }
      position = next_position_;
    } else {
      const BlockLookup r = LookUpInBlock(words_, h_, index);
      tag_word_ = words_ + 8 * r.tag_word_index;
      tag_bits_ = r.tag_bits;
      position = r.position;
    }
    const int profile = tag_bits_ & 3;
    next_index_ = int64_t{index} + 1;
    next_position_ = position + h_.main_width[profile];
    return ReadValue(profile, position);
  }

  uint64_t SharedGetImpl(uint32_t index) const {
    if (!h_.profiled) return GetUnprofiled(index);
    const BlockLookup r = LookUpInBlock(words_, h_, index);
    return ReadValue(r.tag_bits & 3, r.position);
  }

 private:
  uint64_t GetUnprofiled(uint32_t index) const {
    const int width = h_.main_width[3];
    if (width == 0) return ReadLexicon(3, 0);
    const uint64_t position =
        static_cast<uint64_t>(h_.lex_base[3]) + uint64_t{index} * width;
    return ReadLexicon(3, ReadBitField(words_, position, width));
  }

  uint64_t ReadValue(int profile, uint64_t position) const {
    const int width = h_.main_width[profile];
    if (width == 0) return ReadLexicon(profile, 0);
    return ReadLexicon(profile, ReadBitField(words_, position, width));
  }

  // Turns a profile's field into the value.
  uint64_t ReadLexicon(int profile, uint64_t code) const {
    if (profile < kNumProfiles - 1) {
      const int width = h_.lex_width[profile];
      if (width == 0) return code;
      return ReadBitField(
          words_,
          static_cast<uint64_t>(h_.lex_base[profile]) - (code + 1) * width,
          width);
    }
    CHECK_EQ(profile, kNumProfiles - 1);
    if (h_.lex_width[3] == 0) return code;
    const int j = code % 4;
    return ReadBitField(words_,
                        static_cast<uint64_t>(h_.lex_base[3]) -
                            (code / 4) * h_.last_cum[3] - h_.last_cum[j],
                        h_.lex_width[3 + j]);
  }

  const unsigned char* words_;
  DecodedHeader h_;
  // The cursor: the index the next sequential Get expects (-1: none), the
  // position of its field, the tag word holding its tag and that word
  // shifted so its tag is in the two lowest bits.
  int64_t next_index_;
  uint64_t next_position_;
  const unsigned char* tag_word_;
  uint64_t tag_bits_;
};

}  // namespace
}  // namespace shrunk_array_internal

using shrunk_array_internal::ReaderImpl;

ShrunkArray::Reader::~Reader() = default;

void ShrunkArray::Reader::Bind(const uint64_t* words, const uint64_t* header) {
  static_cast<ReaderImpl*>(this)->BindImpl(words, header);
}

uint64_t ShrunkArray::Reader::Get(uint32_t index) {
  return static_cast<ReaderImpl*>(this)->GetImpl(index);
}

uint64_t ShrunkArray::Reader::SharedGet(uint32_t index) const {
  return static_cast<const ReaderImpl*>(this)->SharedGetImpl(index);
}

ShrunkArray::Reader* ShrunkArray::NewReader() { return new ReaderImpl(); }
