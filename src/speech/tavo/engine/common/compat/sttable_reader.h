// Reading grammar archives: named FSTs of tropical arcs stored one after
// another, with an index at the end of the file.
//
//   offset 0:      int32 magic 0x7eb2f35c, int32 version 1
//   entries:       int32 key length, key bytes, one complete FST file
//   end - 8 - 8n:  n int64 offsets of the entries, in reading order
//   end - 8:       int64 n
//
// Archives are voice data: the reader checks the entry count, every offset
// and every key length against the size of the stream before it reads, and
// any failure sets the error flag after one engine-log ERROR line (the FST
// reader logs its own reasons). Once in error the reader is done and reads
// nothing more.

#ifndef SPEECH_TAVO_ENGINE_COMMON_COMPAT_STTABLE_READER_H_
#define SPEECH_TAVO_ENGINE_COMMON_COMPAT_STTABLE_READER_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/far.h"
#include "nlp/fst/lib/fst.h"

namespace speech {
namespace tavo {
namespace compat {

constexpr int32_t kSTTableMagicNumber = 2125656924;  // 0x7eb2f35c
constexpr int32_t kSTTableFileVersion = 1;

// Reads one FST of any registered type from the stream.
struct FstReader {
  nlp_fst::Fst<nlp_fst::StdArc>* operator()(std::istream& strm) const;
};

class STTableStreamReader {
 public:
  using Fst = nlp_fst::Fst<nlp_fst::StdArc>;

  // Opens the archive on a stream positioned at its start, which must
  // outlive the reader, and reads the first entry.
  explicit STTableStreamReader(std::istream* strm);

  void Reset();
  bool Find(const std::string& key) const {
    return !error_ && key == current_key_;
  }
  bool Done() const { return error_ || current_ == entry_count_; }
  void Next();
  const std::string& GetKey() const { return current_key_; }
  const Fst* GetFst() const { return entry_.get(); }
  // Hands the current entry's FST to the caller; the reader keeps none.
  Fst* ReleaseFst() { return entry_.release(); }
  bool Error() const { return error_; }

 private:
  bool Open();
  // Reads the entry at index i into the current key and FST.
  bool ReadEntry(int64_t i);

  std::istream* strm_;
  int64_t entry_count_ = 0;
  int64_t current_ = 0;
  // Where the index starts: no entry reaches beyond it.
  int64_t index_start_ = 0;
  std::vector<int64_t> offsets_;
  std::string current_key_;
  std::unique_ptr<Fst> entry_;
  bool error_ = false;
};

class STTableFarStreamReader : public nlp_fst::FarReader<nlp_fst::StdArc> {
 public:
  // Takes ownership of the reader.
  explicit STTableFarStreamReader(STTableStreamReader* reader)
      : reader_(reader) {}

  void Reset() override { reader_->Reset(); }
  bool Find(const std::string& key) override { return reader_->Find(key); }
  bool Done() const override { return reader_->Done(); }
  void Next() override { reader_->Next(); }
  const std::string& GetKey() const override { return reader_->GetKey(); }
  const nlp_fst::Fst<nlp_fst::StdArc>* GetFst() const override {
    return reader_->GetFst();
  }
  nlp_fst::FarType Type() const override {
    return nlp_fst::kArchiveTypeSTTable;
  }
  bool Error() const override { return reader_->Error(); }

  STTableStreamReader* reader() { return reader_.get(); }

 private:
  std::unique_ptr<STTableStreamReader> reader_;
};

}  // namespace compat
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_COMPAT_STTABLE_READER_H_
