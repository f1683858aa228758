// Template bodies of encode.h.

#ifndef NLP_FST_LIB_ENCODE_INL_H_
#define NLP_FST_LIB_ENCODE_INL_H_

#include <cstdint>
#include <memory>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/encode.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace internal {

// Rotates h left by n bits; callers here pass only 5, and n must stay within 1 to 31 for both
// shifts to be defined.
inline uint32_t Rotl32(uint32_t h, int n) { return (h << n) | (h >> (32 - n)); }

}  // namespace internal

// The index starts with 1024 buckets, and its hasher carries the flags so that it mixes in only
// the fields this table encodes.
template <class A>
EncodeTable<A>::EncodeTable(uint32_t flags)
    : flags_(flags), index_(1024, EntryKey{flags}, EntryEqual()) {}

template <class A>
EncodeTable<A>::~EncodeTable() = default;

// Starts from the input label, then for each encoded field rotates the running hash left by 5 and
// XORs that field in; for example, ilabel 1 and olabel 2 with labels encoded give 2 ^ (1 << 5) =
// 34. Fields that are not encoded are always 0 or One in the entries, so leaving them out keeps
// equal entries on equal hashes.
template <class A>
size_t EncodeTable<A>::EntryKey::operator()(const Entry* entry) const {
  uint32_t h = static_cast<uint32_t>(entry->ilabel);
  if (flags & kEncodeFlagLabels) {
    h = static_cast<uint32_t>(entry->olabel) ^ internal::Rotl32(h, 5);
  }
  if (flags & kEncodeFlagWeights) {
    h = static_cast<uint32_t>(entry->weight.Hash()) ^ internal::Rotl32(h, 5);
  }
  return h;
}

// Compares all three fields whatever the flags are, which is correct only because callers fill the
// fields they do not encode with 0 and One.
template <class A>
bool EncodeTable<A>::EntryEqual::operator()(const Entry* e1,
                                            const Entry* e2) const {
  return e1->ilabel == e2->ilabel && e1->olabel == e2->olabel &&
         e1->weight == e2->weight;
}

// Looks the caller's entry up by content through its address. A new entry gets a heap copy whose
// address stays fixed while entries_ grows, and the index keys point at that copy. The label is
// the table size after the push, so labels run 1, 2, … and 0 is never issued; a duplicate gets
// back its earlier label.
template <class A>
typename A::Label EncodeTable<A>::Encode(const Entry& entry) {
  const auto it = index_.find(&entry);
  if (it != index_.end()) return it->second;
  entries_.push_back(std::make_unique<Entry>(entry));
  const Label label = static_cast<Label>(entries_.size());
  index_.emplace(entries_.back().get(), label);
  return label;
}

// Only labels 1 to Size() are valid; 0, negatives and larger labels log an error line and return
// null, so with 4 entries label 5 fails.
template <class A>
const typename EncodeTable<A>::Entry* EncodeTable<A>::Decode(
    Label label) const {
  if (label < 1 || static_cast<size_t>(label) > entries_.size()) {
    DecoderLogger("ERROR", false).stream()
        << "EncodeTable::Decode: unknown decode key: " << label;
    return nullptr;
  }
  return entries_[label - 1].get();
}

// The table keeps its own copy, so the FST's table may change or go away afterwards; null clears
// the flag, so the flag always records whether a copy is held.
template <class A>
void EncodeTable<A>::SetInputSymbols(const SymbolTable* syms) {
  isymbols_.reset(syms ? syms->Copy() : nullptr);
  flags_ = syms ? flags_ | kEncodeFlagInputSymbols
                : flags_ & ~kEncodeFlagInputSymbols;
}

template <class A>
void EncodeTable<A>::SetOutputSymbols(const SymbolTable* syms) {
  osymbols_.reset(syms ? syms->Copy() : nullptr);
  flags_ = syms ? flags_ | kEncodeFlagOutputSymbols
                : flags_ & ~kEncodeFlagOutputSymbols;
}

// The symbol flags passed in are replaced by what the FST actually has: after the two setters,
// flags_ is read back from the table, so Labels|Weights on an FST with input symbols only becomes
// Labels|Weights|InputSymbols.
template <class A>
EncodeMapper<A>::EncodeMapper(const Fst<A>& fst, uint32_t flags,
                              EncodeDirection direction)
    : flags_(flags & kEncodeFlags),
      direction_(direction),
      table_(new Table(flags & kEncodeFlags)) {
  table_->SetInputSymbols(fst.InputSymbols());
  table_->SetOutputSymbols(fst.OutputSymbols());
  flags_ = table_->Flags();
}

// Shares the table pointer and takes a reference, so a decoder made from an encoder sees every
// label the encoder issues, including ones issued later.
template <class A>
EncodeMapper<A>::EncodeMapper(const EncodeMapper& mapper,
                              EncodeDirection direction)
    : flags_(mapper.flags_),
      direction_(direction),
      table_(mapper.table_),
      error_(mapper.error_) {
  table_->IncrRefCount();
}

template <class A>
EncodeMapper<A>::EncodeMapper(const EncodeMapper& mapper)
    : EncodeMapper(mapper, mapper.direction_) {}

// The last mapper to go deletes the shared table.
template <class A>
EncodeMapper<A>::~EncodeMapper() {
  if (table_->DecrRefCount()) delete table_;
}

// An arc with no next state carries a final weight. Encoding leaves it alone when weights are not
// encoded or when the weight is Zero (not final). Otherwise the key holds 0 or One in place of the
// unencoded parts, and the new label replaces both labels only when output labels are encoded.
template <class A>
A EncodeMapper<A>::operator()(const A& arc) {
  const bool labels = flags_ & kEncodeFlagLabels;
  const bool weights = flags_ & kEncodeFlagWeights;
  if (direction_ == kEncode) {
    if (arc.nextstate == kNoStateId &&
        (!weights || arc.weight == Weight::Zero())) {
      return arc;
    }
    const Label label = table_->Encode({arc.ilabel, labels ? arc.olabel : 0,
                                        weights ? arc.weight : Weight::One()});
    return A(label, labels ? label : arc.olabel,
             weights ? Weight::One() : arc.weight, arc.nextstate);
  }
  // Final weights and arcs with input label 0 pass through, which is sound because the table never
  // issues 0. The two checks below report but carry on, and decoding always follows the input
  // label.
  if (arc.nextstate == kNoStateId || arc.ilabel == 0) return arc;
  if (labels && arc.ilabel != arc.olabel) {
    FSTERROR() << "EncodeMapper: Label-encoded arc has different input and "
                  "output labels";
    error_ = true;
  }
  if (weights && arc.weight != Weight::One()) {
    FSTERROR() << "EncodeMapper: Weight-encoded arc has non-trivial weight";
    error_ = true;
  }
  const typename Table::Entry* entry = table_->Decode(arc.ilabel);
  if (entry == nullptr) {
    FSTERROR() << "EncodeMapper: decode failed";
    error_ = true;
    return A(kNoLabel, kNoLabel, Weight::NoWeight(), arc.nextstate);
  }
  return A(entry->ilabel, labels ? entry->olabel : arc.olabel,
           weights ? entry->weight : arc.weight, arc.nextstate);
}

// The error bit is folded in before masking to the FST property bits. Encoding labels clears bits
// 16 to 31. Encoding weights keeps only the listed bits, and the set kept depends on the
// direction.
template <class A>
uint64_t EncodeMapper<A>::Properties(uint64_t props) const {
  uint64_t out = (props | (error_ ? kError : 0)) & kFstProperties;
  // From "acceptor" to "not output label sorted".
  if (flags_ & kEncodeFlagLabels) out &= ~0x00000000ffff0000ULL;
  if (flags_ & kEncodeFlagWeights) {
    constexpr uint64_t kEncodedKept =
        kBinaryProperties | kNonOutputDeterministic | kOutputEpsilons |
        kNotOutputLabelSorted | kCyclic | kAcyclic | kCyclicAtInitialState |
        kAcyclicAtInitialState | kNotTopSorted | kNotAccessible |
        kCoaccessible | kNotCoaccessible | kNotString;
    constexpr uint64_t kDecodedKept =
        kBinaryProperties | kOutputDeterministic | kNoOutputEpsilons |
        kOutputLabelSorted | kCyclic | kAcyclic | kCyclicAtInitialState |
        kAcyclicAtInitialState | kTopSorted | kAccessible | kCoaccessible |
        kNotCoaccessible | kString;
    out &= direction_ == kEncode ? kEncodedKept : kDecodedKept;
  }
  return out;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ENCODE_INL_H_
