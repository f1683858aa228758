// One compressed integer sequence of the shrunk-array compact store
// (shrunk_array_fst_data.h) with its file record.

#ifndef NLP_FST_LIB_SHRUNK_ARRAY_DATA_H_
#define NLP_FST_LIB_SHRUNK_ARRAY_DATA_H_

#include <cstdint>
#include <iosfwd>

#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/mapped_file.h"

namespace nlp_fst {
namespace internal {

// One compressed sequence: the codec's two header words and its 64-bit
// words, owned either as a heap block (built in memory) or through the
// MappedFile region they were read or mapped into.
//
// Record layout in files, all little-endian:
//
//   [padding to 16]  aligned only
//   int64 S          byte size of the words, 8 * number of words
//   [8 zero bytes]   aligned only (S starts on a multiple of 16)
//   uint64 header word 0, uint64 header word 1
//   the words        S bytes; aligned files start them on a multiple of 16
class ShrunkArrayData {
 public:
  ShrunkArrayData() = default;
  ~ShrunkArrayData();

  ShrunkArrayData(const ShrunkArrayData&) = delete;
  ShrunkArrayData& operator=(const ShrunkArrayData&) = delete;

  // Encodes n values (uint8_t, uint16_t or uint32_t) with the codec's full
  // search; n may be 0 (a zero header and no words).
  template <typename T>
  void Encode(const T* values, uint32_t n);

  // Writes one record, aligned when the options say so. False only after an
  // alignment failure; the stream's state is the caller's to test.
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;
  // Reads one record (aligned when hdr has kHeaderAligned), mapping the
  // words in place in read mode "map" where possible. False after an ERROR
  // line.
  bool Read(std::istream& strm, const FstReadOptions& opts,
            const FstHeader& hdr);
  // Whether count values can be decoded from the words without reading
  // outside them (the codec logs what is wrong).
  bool CanDecode(uint32_t count) const;
  // Whether every value of the sequence is the same (fields of no width), so
  // that its count is not bounded by the words.
  bool IsConstant() const;

  const uint64_t* header() const { return header_; }
  const uint64_t* words() const { return words_; }
  uint64_t num_words() const { return num_words_; }

 private:
  uint64_t header_[2] = {0, 0};
  const uint64_t* words_ = nullptr;
  uint64_t num_words_ = 0;
  // Frees the words or their region.
  void Release();

  MappedFile* region_ = nullptr;  // When set, holds words_.
};

extern template void ShrunkArrayData::Encode<uint8_t>(const uint8_t*, uint32_t);
extern template void ShrunkArrayData::Encode<uint16_t>(const uint16_t*,
                                                       uint32_t);
extern template void ShrunkArrayData::Encode<uint32_t>(const uint32_t*,
                                                       uint32_t);

}  // namespace internal
}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHRUNK_ARRAY_DATA_H_
