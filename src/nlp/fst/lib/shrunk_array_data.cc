// One compressed sequence of the shrunk-array store.

#include "nlp/fst/lib/shrunk_array_data.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "codec/shrunk_array.h"
#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"

namespace nlp_fst {
namespace internal {

ShrunkArrayData::~ShrunkArrayData() { Release(); }

// When region_ is set, words_ points into it and only the region is deleted; otherwise words_ is
// Encode's heap block or null, which delete[] accepts. Both are reset, so Read or Encode can
// replace the contents afterwards.
void ShrunkArrayData::Release() {
  if (region_ != nullptr) {
    delete region_;
    region_ = nullptr;
  } else {
    delete[] words_;
  }
  words_ = nullptr;
  num_words_ = 0;
}

// The codec fills header_ and a temporary vector; the words are copied into a new block before
// Release frees the old ones, and an empty encoding leaves words_ null.
template <typename T>
void ShrunkArrayData::Encode(const T* values, uint32_t n) {
  std::vector<uint64_t> words;
  ShrunkArray::Write(values, n, 3, header_, &words);
  uint64_t* block = nullptr;
  if (!words.empty()) {
    block = new uint64_t[words.size()];
    std::copy(words.begin(), words.end(), block);
  }
  Release();
  words_ = block;
  num_words_ = words.size();
}

template void ShrunkArrayData::Encode<uint8_t>(const uint8_t*, uint32_t);
template void ShrunkArrayData::Encode<uint16_t>(const uint16_t*, uint32_t);
template void ShrunkArrayData::Encode<uint32_t>(const uint32_t*, uint32_t);

bool ShrunkArrayData::Write(std::ostream& strm,
                            const FstWriteOptions& opts) const {
  // Aligned records pad before the size, before the header words and before the words; written at
  // offset 5, the first pad is 11 bytes and the words land on 48.
  if (opts.align && !AlignOutput(strm)) {
    LOG(ERROR) << "Write: Alignment failed: " << opts.source;
    return false;
  }
  // Eight bytes per 64-bit word.
  const int64_t size = static_cast<int64_t>(8 * num_words_);
  WriteRaw(strm, size);
  if (opts.align && !AlignOutput(strm)) {
    LOG(ERROR) << "Write: Alignment failed: " << opts.source;
    return false;
  }
  WriteRaw(strm, header_[0]);
  WriteRaw(strm, header_[1]);
  if (opts.align && !AlignOutput(strm)) {
    LOG(ERROR) << "Write: Alignment failed: " << opts.source;
    return false;
  }
  // With no words nothing follows the header words, and words_ may be null.
  if (num_words_ > 0) {
    strm.write(reinterpret_cast<const char*>(words_),
               static_cast<std::streamsize>(size));
  }
  return true;
}

bool ShrunkArrayData::Read(std::istream& strm, const FstReadOptions& opts,
                           const FstHeader& hdr) {
  // Alignment comes from the file header's flag, not from the read options, so it must match how
  // the record was written.
  const bool aligned = (hdr.GetFlags() & kHeaderAligned) != 0;
  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "Read: Alignment failed: " << opts.source;
    return false;
  }
  int64_t size = 0;
  if (!ReadRaw(strm, &size)) {
    LOG(ERROR) << "Read: Failed to read size of region: " << opts.source;
    return false;
  }
  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "Read: Alignment failed: " << opts.source;
    return false;
  }
  // A stream that ends here fails, and the strm checks that follow report it.
  ReadRaw(strm, &header_[0]);
  ReadRaw(strm, &header_[1]);
  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "Read: Alignment failed: " << opts.source;
    return false;
  }
  // A negative size can only come from a damaged file; MappedFile refuses a
  // size beyond what the stream holds.
  if (strm && size >= 0) {
    Release();
    // Maps the words in place in map mode, otherwise reads the size bytes; either way the region
    // then owns them.
    region_ = MappedFile::Map(&strm, opts.mode == FstReadOptions::kMap,
                              opts.source, static_cast<size_t>(size));
  }
  // A failed stream, a negative size and a refused map share one message.
  if (!strm || size < 0 || region_ == nullptr) {
    LOG(ERROR) << "Read: Read failed: " << opts.source;
    return false;
  }
  words_ = static_cast<const uint64_t*>(region_->data());
  // Only whole words count: a size of 12 bytes gives one word.
  num_words_ = static_cast<uint64_t>(size) >> 3;
  return true;
}

// The codec checks count against header_ and the words it is given.
bool ShrunkArrayData::CanDecode(uint32_t count) const {
  return ShrunkArray::Validate(words_, num_words_, header_, count);
}

bool ShrunkArrayData::IsConstant() const {
  return ShrunkArray::IsConstant(header_);
}

}  // namespace internal
}  // namespace nlp_fst
