// Label and weight encoding: every distinct (input label, output label,
// weight) of an FST's arcs becomes one new label, so that a weighted
// transducer becomes an unweighted acceptor whose arcs compare by label; a
// decoder sharing the encoder's table turns the labels back.
//
//   EncodeMapper<StdArc> encoder(fst, kEncodeFlagLabels | kEncodeFlagWeights);
//   ArcMap(&fst, &encoder);            // labels 1, 2, ... in order met
//   ...                                // work on the acceptor
//   EncodeMapper<StdArc> decoder(encoder, kDecode);
//   ArcMap(&fst, &decoder);
//
// With weights encoded, final weights become arcs into one new superfinal
// state (final One), which decoding keeps: the former final weights come
// back on (0, 0) arcs into it. Labels mean something only to the table that
// issued them; a label the table does not know decodes to (-1, -1, NoWeight)
// and an error. Mapping drops the FST's symbol tables; the encoder keeps
// copies for its owner to put back.

#ifndef NLP_FST_LIB_ENCODE_H_
#define NLP_FST_LIB_ENCODE_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/symbol_table.h"

namespace nlp_fst {

constexpr uint32_t kEncodeFlagLabels = 0x1;   // Output label in the key.
constexpr uint32_t kEncodeFlagWeights = 0x2;  // Weight in the key.
constexpr uint32_t kEncodeFlagInputSymbols = 0x4;
constexpr uint32_t kEncodeFlagOutputSymbols = 0x8;
constexpr uint32_t kEncodeFlags = 0xf;

enum EncodeDirection { kEncode = 1, kDecode = 2 };

// The table of one encoding, shared by its encoder and decoders: label k
// stands for entry k - 1.
template <class A>
class EncodeTable {
 public:
  using Label = typename A::Label;
  using Weight = typename A::Weight;

  struct Entry {
    Label ilabel;
    Label olabel;   // 0 when output labels are not encoded.
    Weight weight;  // One when weights are not encoded.
  };

  explicit EncodeTable(uint32_t flags);
  ~EncodeTable();

  EncodeTable(const EncodeTable&) = delete;
  EncodeTable& operator=(const EncodeTable&) = delete;

  // The label of entry, issuing the next one when entry is new.
  Label Encode(const Entry& entry);
  // The entry of label, or null after an error line for a label that this
  // table never issued.
  const Entry* Decode(Label label) const;

  uint32_t Flags() const { return flags_; }
  size_t Size() const { return entries_.size(); }

  const SymbolTable* InputSymbols() const { return isymbols_.get(); }
  const SymbolTable* OutputSymbols() const { return osymbols_.get(); }
  // Keeps a copy of syms (or none) and sets or clears the flag.
  void SetInputSymbols(const SymbolTable* syms);
  void SetOutputSymbols(const SymbolTable* syms);

  void IncrRefCount() { ++ref_count_; }
  // True when the last reference is gone.
  bool DecrRefCount() { return --ref_count_ == 0; }

 private:
  struct EntryKey {
    uint32_t flags;
    size_t operator()(const Entry* entry) const;
  };
  struct EntryEqual {
    bool operator()(const Entry* e1, const Entry* e2) const;
  };

  uint32_t flags_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<const Entry*, Label, EntryKey, EntryEqual> index_;
  int ref_count_ = 1;
  std::unique_ptr<SymbolTable> isymbols_;
  std::unique_ptr<SymbolTable> osymbols_;
};

template <class A>
class EncodeMapper {
 public:
  using Label = typename A::Label;
  using Weight = typename A::Weight;
  using Table = EncodeTable<A>;

  // An encoder for fst (whose symbol tables it copies) with a new table.
  EncodeMapper(const Fst<A>& fst, uint32_t flags,
               EncodeDirection direction = kEncode);
  // A mapper in the given direction sharing mapper's table.
  EncodeMapper(const EncodeMapper& mapper, EncodeDirection direction);
  EncodeMapper(const EncodeMapper& mapper);
  ~EncodeMapper();

  EncodeMapper& operator=(const EncodeMapper&) = delete;

  // Encodes or decodes one arc; an arc with next state kNoStateId stands for
  // a final weight. Errors are reported and set the error flag; mapping
  // goes on.
  A operator()(const A& arc);

  // Encoding with weights routes every final weight into a superfinal state.
  FinalArcAction FinalAction() const {
    return direction_ == kEncode && (flags_ & kEncodeFlagWeights)
               ? kRequireSuperfinal
               : kNoSuperfinal;
  }
  bool KeepInputSymbols() const { return false; }
  bool KeepOutputSymbols() const { return false; }

  // The properties after mapping an FST that had props.
  uint64_t Properties(uint64_t props) const;

  uint32_t Flags() const { return flags_; }
  EncodeDirection Direction() const { return direction_; }
  bool Error() const { return error_; }
  const Table& GetTable() const { return *table_; }
  const SymbolTable* InputSymbols() const { return table_->InputSymbols(); }
  const SymbolTable* OutputSymbols() const { return table_->OutputSymbols(); }

 private:
  uint32_t flags_;
  EncodeDirection direction_;
  Table* table_;  // Shared, counted.
  bool error_ = false;
};

// Instantiated once, in encode.cc.
extern template class EncodeTable<StdArc>;
extern template class EncodeTable<LeftGallicArc>;
extern template class EncodeMapper<StdArc>;
extern template class EncodeMapper<LeftGallicArc>;
extern template void ArcMap(MutableFst<StdArc>*, EncodeMapper<StdArc>*);
extern template void ArcMap(MutableFst<LeftGallicArc>*,
                            EncodeMapper<LeftGallicArc>*);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ENCODE_H_
