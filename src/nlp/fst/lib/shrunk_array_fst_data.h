// The shrunk-array store of compact FSTs (compact_fst.h): the elements of the
// low-order compactor (low_order_compactor.h) kept as five separately
// compressed integer sequences (codec/shrunk_array.h) instead of an array of
// records:
//
//   states       nstates + 1 offsets: entry s is state s's first element
//   ilabels      one input label per element (all ones in a final element)
//   olabels      one output label per element
//   weights      one binary16 weight per element
//   next states  one destination per element
//
// Each element is decoded from the four element sequences when it is needed;
// nothing is decompressed as a whole.
//
// File body, after the FST header and symbol tables: the five sequences in
// the order above, each one record of ShrunkArrayData (shrunk_array_data.h).
// Aligned files (header version 1) can have every sequence's words used in
// place from a mapping of the file.
//
// The store never changes after it is built or read; the implementations
// sharing it count their references in it. Its reads keep no cursor, so
// several readers may use one store at once.

#ifndef NLP_FST_LIB_SHRUNK_ARRAY_FST_DATA_H_
#define NLP_FST_LIB_SHRUNK_ARRAY_FST_DATA_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/compact_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/shrunk_array_data.h"

namespace nlp_fst {
// The store over the element type E (a LowOrderElement) with the unsigned
// index type U.
template <class E, class U>
class ShrunkArrayFstData {
 public:
  using Element = E;
  using ILabelType = typename E::ILabelType;
  using OLabelType = typename E::OLabelType;
  using WeightType = typename E::WeightType;
  using StateIdType = typename E::StateIdType;

  // The five sequences, in file order.
  enum Column { kStates = 0, kILabels, kOLabels, kWeights, kNextStates };
  static constexpr int kNumColumns = 5;

  // An empty store for compactor: no states, no start state.
  template <class C>
  explicit ShrunkArrayFstData(const C& compactor);
  // Compacts fst into a default store first and then encodes its arrays.
  // When that store cannot be built, logs the error and is an empty store
  // with Error() set.
  template <class A, class C>
  ShrunkArrayFstData(const Fst<A>& fst, const C& compactor);
  ~ShrunkArrayFstData() = default;

  ShrunkArrayFstData(const ShrunkArrayFstData&) = delete;
  ShrunkArrayFstData& operator=(const ShrunkArrayFstData&) = delete;

  // A new store read after the FST header with the counts of hdr, or null
  // after an ERROR line. Every sequence and the state index are checked
  // before anything is decoded.
  //
  // A constant sequence (fields of no width) holds any number of values in
  // no bytes, so a count it alone carries is not bounded by the file: a
  // constant state index (no state has elements) may stand for at most
  // kMaxUnbackedCount states, and elements that are all the same one for at
  // most kMaxUnbackedCount elements. Larger counts are refused as damage:
  // only degenerate FSTs (states without arcs or final weights, or one arc
  // repeated) are written that way, and a tiny file must not make the
  // reader, or the cache of whoever walks the FST, work through billions of
  // states or arcs.
  static constexpr uint32_t kMaxUnbackedCount = 1 << 16;
  template <class C>
  static ShrunkArrayFstData* Read(std::istream& strm,
                                  const FstReadOptions& opts,
                                  const FstHeader& hdr, const C& compactor);
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;

  int32_t Start() const { return start_; }
  U NumStates() const { return nstates_; }
  U NumArcs() const { return narcs_; }
  U NumCompacts() const { return ncompacts_; }
  U States(ssize_t i) const {
    return static_cast<U>(
        readers_[kStates]->SharedGet(static_cast<uint32_t>(i)));
  }
  E Compacts(size_t i) const {
    const uint32_t index = static_cast<uint32_t>(i);
    E element;
    element.ilabel =
        static_cast<ILabelType>(readers_[kILabels]->SharedGet(index));
    element.olabel =
        static_cast<OLabelType>(readers_[kOLabels]->SharedGet(index));
    element.weight =
        static_cast<WeightType>(readers_[kWeights]->SharedGet(index));
    element.nextstate =
        static_cast<StateIdType>(readers_[kNextStates]->SharedGet(index));
    return element;
  }
  bool Error() const { return error_; }

  // One of the five sequences, for readers of their own.
  const internal::ShrunkArrayData& Sequence(Column column) const {
    return columns_[column];
  }

  int RefCount() const { return ref_count_; }
  int IncrRefCount() { return ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

  static const std::string& Type();

 private:
  ShrunkArrayFstData() = default;

  // Encodes an empty FST (one state index entry, 0).
  void EncodeEmpty();
  // Binds one shared reader to each sequence.
  void BindReaders();

  internal::ShrunkArrayData columns_[kNumColumns];
  std::unique_ptr<ShrunkArray::Reader> readers_[kNumColumns];
  U nstates_ = 0;
  U ncompacts_ = 0;
  U narcs_ = 0;
  int32_t start_ = kNoStateId;
  int ref_count_ = 1;
  bool error_ = false;
};

// The arc iterator of compact FSTs over the shrunk-array store: binds five
// decoders of its own when it is made and reads the elements of its state
// in order with the decoders' cursors.
template <class A, class C, class U, class E>
class ArcIterator<CompactFst<A, C, U, ShrunkArrayFstData<E, U>>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Store = ShrunkArrayFstData<E, U>;
  using FST = CompactFst<A, C, U, Store>;

  ArcIterator(const FST& fst, StateId s);

  ArcIterator(const ArcIterator&) = delete;
  ArcIterator& operator=(const ArcIterator&) = delete;

  bool Done() const { return pos_ >= num_arcs_; }
  const A& Value() const;
  void Next() { ++pos_; }
  size_t Position() const { return pos_; }
  void Reset() { pos_ = 0; }
  void Seek(size_t pos) { pos_ = static_cast<U>(pos); }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags, uint32_t mask) {
    flags_ = (flags_ & ~mask) | (flags & mask & kArcFlagsValue);
  }

 private:
  // The element at position first_ + pos through the decoders' cursors.
  E Decode(U index) const;

  const Store* data_;
  std::unique_ptr<ShrunkArray::Reader> readers_[Store::kNumColumns];
  const C* compactor_;
  StateId state_;
  U pos_ = 0;
  U num_arcs_ = 0;
  U first_ = 0;
  mutable A arc_;
  uint32_t flags_ = kArcFlagsValue;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHRUNK_ARRAY_FST_DATA_H_
