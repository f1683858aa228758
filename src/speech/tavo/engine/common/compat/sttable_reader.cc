/*
 * Opens a grammar archive on a seekable stream and walks its entries one at a time. The
 * constructor's Open checks the header, reads the trailing entry count and the offset index into
 * offsets_, and bounds each of them by the stream size; Reset then loads entry 0. ReadEntry seeks
 * to an offset and reads the key and the FST into current_key_ and entry_, which the accessors
 * expose, and Next moves on to the following entry. Any failure sets error_, after which Reset
 * reads nothing and Done holds.
 */
#include "speech/tavo/engine/common/compat/sttable_reader.h"

#include <cstdint>
#include <istream>
#include <string>

#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/fst_options.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace compat {
namespace {

// The file header (magic, version) and the entry count at the end.
constexpr int64_t kHeaderSize = 8;
constexpr int64_t kCountSize = 8;
// The least an entry takes: its index slot and its key length.
constexpr int64_t kMinEntrySize = 8 + 4;

}  // namespace

// The FST library reads the FST's own header to pick its type; the source name only labels its
// messages.
nlp_fst::Fst<nlp_fst::StdArc>* FstReader::operator()(std::istream& strm) const {
  const nlp_fst::FstReadOptions opts("<unspecified>");
  return nlp_fst::Fst<nlp_fst::StdArc>::Read(strm, opts);
}

STTableStreamReader::STTableStreamReader(std::istream* strm) : strm_(strm) {
  // When Open fails, error_ is already set, so Reset is skipped and Done reports true from the
  // start.
  if (Open()) Reset();
}

bool STTableStreamReader::Open() {
  int32_t magic = 0;
  int32_t version = 0;
  nlp_fst::ReadRaw(*strm_, &magic);
  nlp_fst::ReadRaw(*strm_, &version);
  if (!*strm_) {
    TAVO_ERROR("Error reading file!");
    error_ = true;
    return false;
  }
  if (magic != kSTTableMagicNumber) {
    TAVO_ERROR("Wrong file type! expecting %d, got %d", kSTTableMagicNumber,
               magic);
    error_ = true;
    return false;
  }
  if (version != kSTTableFileVersion) {
    TAVO_ERROR("Wrong file version!");
    error_ = true;
    return false;
  }
  // The size comes from seeking to the end, which is why the stream must be seekable.
  strm_->seekg(0, std::ios::end);
  const int64_t size = static_cast<int64_t>(strm_->tellg());
  if (!*strm_ || size < kHeaderSize + kCountSize) {
    TAVO_ERROR("Error reading file!");
    error_ = true;
    return false;
  }
  strm_->seekg(size - kCountSize);
  // The count is in the last 8 bytes. For example, a 100-byte stream allows at most (100 - 16) /
  // 12 = 7 entries.
  nlp_fst::ReadRaw(*strm_, &entry_count_);
  // Every entry needs its index slot and a key length before the index.
  if (!*strm_ || entry_count_ <= 0 ||
      entry_count_ > (size - kHeaderSize - kCountSize) / kMinEntrySize) {
    TAVO_ERROR("Bad entry count %lld in an archive of %lld bytes",
               static_cast<long long>(entry_count_),
               static_cast<long long>(size));
    entry_count_ = 0;
    error_ = true;
    return false;
  }
  // With size 100 and 7 entries, the index starts at 100 - 8 - 56 = 36.
  index_start_ = size - kCountSize - 8 * entry_count_;
  strm_->seekg(index_start_);
  offsets_.resize(static_cast<size_t>(entry_count_));
  for (int64_t& offset : offsets_) {
    nlp_fst::ReadRaw(*strm_, &offset);
    // An offset below 8 would point into the header. An offset above index_start_ - 4 leaves no
    // room for the entry's int32 key length.
    if (!*strm_ || offset < kHeaderSize || offset > index_start_ - 4) {
      TAVO_ERROR("Bad archive index: entry offset %lld outside the entries",
                 static_cast<long long>(offset));
      error_ = true;
      return false;
    }
  }
  return true;
}

bool STTableStreamReader::ReadEntry(int64_t i) {
  const int64_t offset = offsets_[static_cast<size_t>(i)];
  strm_->seekg(offset);
  int32_t key_length = -1;
  nlp_fst::ReadRaw(*strm_, &key_length);
  // The key must end before the index. An entry at offset 8 in an archive whose index starts at 36
  // may have a key of at most 24 bytes.
  if (!*strm_ || key_length < 0 || key_length > index_start_ - offset - 4) {
    TAVO_ERROR("Error reading file!");
    error_ = true;
    return false;
  }
  current_key_.assign(static_cast<size_t>(key_length), '\0');
  if (key_length > 0) strm_->read(&current_key_[0], key_length);
  if (!*strm_) {
    TAVO_ERROR("Error reading file!");
    error_ = true;
    return false;
  }
  // The FST is read from where the key ends, so the key read must leave the stream exactly there.
  entry_.reset(FstReader()(*strm_));
  if (entry_ == nullptr) {
    error_ = true;  // The FST reader has said why.
    return false;
  }
  if (!*strm_) {
    TAVO_ERROR("Error reading entry for key \"%s\"", current_key_.c_str());
    entry_.reset();
    error_ = true;
    return false;
  }
  return true;
}

void STTableStreamReader::Reset() {
  if (error_) return;
  current_ = 0;
  ReadEntry(0);
}

void STTableStreamReader::Next() {
  if (Done()) return;
  // Going past the last entry marks the reader done without reading anything.
  if (current_ == entry_count_ - 1) {
    current_ = entry_count_;
    return;
  }
  // current_ moves only after a successful read. A failed read sets error_, so Done becomes true.
  if (ReadEntry(current_ + 1)) ++current_;
}

}  // namespace compat
}  // namespace tavo
}  // namespace speech
