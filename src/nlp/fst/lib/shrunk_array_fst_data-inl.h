// Template bodies of the shrunk-array compact store
// (shrunk_array_fst_data.h).

#ifndef NLP_FST_LIB_SHRUNK_ARRAY_FST_DATA_INL_H_
#define NLP_FST_LIB_SHRUNK_ARRAY_FST_DATA_INL_H_

#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "codec/shrunk_array.h"
#include "logging/decoder_logger.h"
#include "nlp/fst/lib/default_compact_store-inl.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/shrunk_array_fst_data.h"

namespace nlp_fst {

// The compactor is not consulted: an empty store needs no elements. Encoding comes before binding
// because each reader binds to a sequence's words and header, and those exist only once that
// sequence is encoded.
template <class E, class U>
template <class C>
ShrunkArrayFstData<E, U>::ShrunkArrayFstData(const C& compactor) {
  (void)compactor;
  EncodeEmpty();
  BindReaders();
}

template <class E, class U>
template <class A, class C>
ShrunkArrayFstData<E, U>::ShrunkArrayFstData(const Fst<A>& fst,
                                             const C& compactor) {
  {
    // The default store lives only inside this block, so its arrays are freed before the readers
    // are bound. Its Error() turns this store into the empty one, with error_ set.
    const DefaultCompactStore<E, U> compact(fst, compactor);
    if (compact.Error()) {
      FSTERROR() << "ShrunkArrayFstData: failed to construct compact data";
      error_ = true;
      EncodeEmpty();
    } else {
      start_ = compact.Start();
      nstates_ = compact.NumStates();
      ncompacts_ = compact.NumCompacts();
      narcs_ = compact.NumArcs();
      // Every state index is encoded, even the single entry of an FST
      // without states, so that every file holds five readable sequences.
      std::vector<U> states(static_cast<size_t>(nstates_) + 1);
      // A Size() of -1 means states hold varying numbers of elements, so the offsets are copied
      // from the default store. Any other size is a fixed count per state, and offsets are
      // multiples of it: with size 2 and 3 states the index is 0, 2, 4, 6.
      const ssize_t size = compactor.Size();
      for (size_t s = 0; s < states.size(); ++s) {
        states[s] = size == -1 ? compact.States(static_cast<ssize_t>(s))
                               : static_cast<U>(s * static_cast<size_t>(size));
      }
      columns_[kStates].Encode(states.data(),
                               static_cast<uint32_t>(states.size()));
      std::vector<ILabelType> ilabels(ncompacts_);
      std::vector<OLabelType> olabels(ncompacts_);
      std::vector<WeightType> weights(ncompacts_);
      std::vector<StateIdType> nextstates(ncompacts_);
      // The records are split field by field, because each of the four fields is encoded as a
      // sequence of its own width.
      for (U i = 0; i < ncompacts_; ++i) {
        const E& element = compact.Compacts(i);
        ilabels[i] = element.ilabel;
        olabels[i] = element.olabel;
        weights[i] = element.weight;
        nextstates[i] = element.nextstate;
      }
      columns_[kILabels].Encode(ilabels.data(), ncompacts_);
      columns_[kOLabels].Encode(olabels.data(), ncompacts_);
      columns_[kWeights].Encode(weights.data(), ncompacts_);
      columns_[kNextStates].Encode(nextstates.data(), ncompacts_);
    }
  }
  BindReaders();
}

// The index holds the single entry 0, so States(0) reads 0 and Read's check of nstates_ + 1 = 1
// entries passes. The typed null pointers select the Encode overload of each sequence's width with
// no values.
template <class E, class U>
void ShrunkArrayFstData<E, U>::EncodeEmpty() {
  start_ = kNoStateId;
  nstates_ = 0;
  ncompacts_ = 0;
  narcs_ = 0;
  const U zero = 0;
  columns_[kStates].Encode(&zero, 1);
  columns_[kILabels].Encode(static_cast<const ILabelType*>(nullptr), 0);
  columns_[kOLabels].Encode(static_cast<const OLabelType*>(nullptr), 0);
  columns_[kWeights].Encode(static_cast<const WeightType*>(nullptr), 0);
  columns_[kNextStates].Encode(static_cast<const StateIdType*>(nullptr), 0);
}

// Must run after every sequence is encoded or read. Resetting a reader replaces any reader left
// from validation.
template <class E, class U>
void ShrunkArrayFstData<E, U>::BindReaders() {
  for (int c = 0; c < kNumColumns; ++c) {
    readers_[c].reset(ShrunkArray::NewReader());
    readers_[c]->Bind(columns_[c].words(), columns_[c].header());
  }
}

template <class E, class U>
template <class C>
ShrunkArrayFstData<E, U>* ShrunkArrayFstData<E, U>::Read(
    std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr,
    const C& compactor) {
  (void)compactor;
  // The header counts are checked to fit U before they are cast into the store's fields below.
  if (!internal::CompactHeaderCountsFit<U>(hdr, "ShrunkArrayFstData",
                                           opts.source)) {
    return nullptr;
  }
  std::unique_ptr<ShrunkArrayFstData> data(new ShrunkArrayFstData);
  data->start_ = static_cast<int32_t>(hdr.Start());
  data->nstates_ = static_cast<U>(hdr.NumStates());
  data->narcs_ = static_cast<U>(hdr.NumArcs());
  // The state index is read first because its last entry gives the element count that the other
  // four sequences are checked against.
  internal::ShrunkArrayData& states = data->columns_[kStates];
  if (!states.Read(strm, opts, hdr) ||
      !states.CanDecode(static_cast<uint32_t>(data->nstates_) + 1)) {
    LOG(ERROR) << "Read: Failed to read states";
    return nullptr;
  }
  if (states.IsConstant() && data->nstates_ > kMaxUnbackedCount) {
    LOG(ERROR) << "Read: " << data->nstates_
               << " states with a constant index: " << opts.source;
    LOG(ERROR) << "Read: Failed to read states";
    return nullptr;
  }
  // This reader only serves the validation below; BindReaders replaces it at the end.
  data->readers_[kStates].reset(ShrunkArray::NewReader());
  ShrunkArray::Reader* index = data->readers_[kStates].get();
  index->Bind(states.words(), states.header());
  // The state index must start at 0 and never decrease; its last entry is
  // the number of elements, which every element sequence must hold.
  U previous = 0;
  bool ordered = true;
  // The loop stops at the first bad entry. For {0, 3, 2, 5, 5} it fails at s = 2, since 2 < 3. For
  // {1, 3, 4, 5, 5} it fails at s = 0. Each entry is also bounded by U's maximum before the cast.
  for (uint32_t s = 0; ordered && s <= data->nstates_; ++s) {
    const uint64_t entry = index->Get(s);
    ordered = entry >= previous && (s > 0 || entry == 0) &&
              entry <= std::numeric_limits<U>::max();
    previous = static_cast<U>(entry);
  }
  if (!ordered) {
    LOG(ERROR) << "Read: Bad state index: " << opts.source;
    LOG(ERROR) << "Read: Failed to read states";
    return nullptr;
  }
  // After a successful loop, previous holds the last index entry, which is the element count.
  data->ncompacts_ = previous;
  static const char* const kNames[kNumColumns] = {
      "states", "ilabels", "olabels", "weights", "next states"};
  // Holds only if all four element sequences are constant. A single varying sequence means the
  // bytes of the file back the count.
  bool identical = true;
  for (int c = kILabels; c < kNumColumns; ++c) {
    internal::ShrunkArrayData& column = data->columns_[c];
    if (!column.Read(strm, opts, hdr) ||
        !column.CanDecode(static_cast<uint32_t>(data->ncompacts_))) {
      LOG(ERROR) << "Read: Failed to read " << kNames[c];
      return nullptr;
    }
    identical = identical && column.IsConstant();
  }
  if (identical && data->ncompacts_ > kMaxUnbackedCount) {
    LOG(ERROR) << "Read: " << data->ncompacts_
               << " elements that are all the same: " << opts.source;
    return nullptr;
  }
  data->BindReaders();
  return data.release();
}

template <class E, class U>
bool ShrunkArrayFstData<E, U>::Write(std::ostream& strm,
                                     const FstWriteOptions& opts) const {
  // Sequences are written in enum order, the same order Read expects.
  for (const internal::ShrunkArrayData& column : columns_) {
    if (!column.Write(strm, opts)) return false;
  }
  // The stream is flushed first so that a failure in the buffered bytes shows in its state.
  strm.flush();
  if (!strm) {
    LOG(ERROR) << "Write: Write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class E, class U>
const std::string& ShrunkArrayFstData<E, U>::Type() {
  // Allocated once and never freed, so the returned reference stays valid even during static
  // destruction.
  static const std::string* const type = new std::string("shrunk_array");
  return *type;
}

template <class A, class C, class U, class E>
ArcIterator<CompactFst<A, C, U, ShrunkArrayFstData<E, U>>>::ArcIterator(
    const FST& fst, StateId s)
    : data_(fst.GetImpl()->Data()),
      compactor_(fst.GetImpl()->GetCompactor()),
      state_(s) {
  // The iterator binds its own readers rather than using the store's shared ones.
  for (int c = 0; c < Store::kNumColumns; ++c) {
    const internal::ShrunkArrayData& column =
        data_->Sequence(static_cast<typename Store::Column>(c));
    readers_[c].reset(ShrunkArray::NewReader());
    readers_[c]->Bind(column.words(), column.header());
  }
  U end = 0;
  const ssize_t size = compactor_->Size();
  // With a fixed size of 2, state 3 spans elements 6 up to 8. Otherwise the bounds are consecutive
  // index entries.
  if (size == -1) {
    first_ = static_cast<U>(readers_[Store::kStates]->Get(s));
    end = static_cast<U>(readers_[Store::kStates]->Get(s + 1));
  } else {
    first_ = static_cast<U>(s) * static_cast<U>(size);
    end = first_ + static_cast<U>(size);
  }
  num_arcs_ = end - first_;
  // An element at the start of the state that expands to an input label of kNoLabel carries the
  // final weight, not an arc, so it is skipped. In the test, state 0 has elements 0 to 3 and the
  // first is final, leaving 2 arcs.
  if (num_arcs_ > 0 &&
      compactor_->Expand(s, Decode(first_), kArcFlagILabel).ilabel ==
          kNoLabel) {
    ++first_;
    --num_arcs_;
  }
}

// Reads element index from each of the four element sequences through this iterator's readers.
template <class A, class C, class U, class E>
E ArcIterator<CompactFst<A, C, U, ShrunkArrayFstData<E, U>>>::Decode(
    U index) const {
  E element;
  element.ilabel = static_cast<typename Store::ILabelType>(
      readers_[Store::kILabels]->Get(index));
  element.olabel = static_cast<typename Store::OLabelType>(
      readers_[Store::kOLabels]->Get(index));
  element.weight = static_cast<typename Store::WeightType>(
      readers_[Store::kWeights]->Get(index));
  element.nextstate = static_cast<typename Store::StateIdType>(
      readers_[Store::kNextStates]->Get(index));
  return element;
}

// The element is expanded again on each call with the current flags. The reference points at arc_,
// which is overwritten by the next call.
template <class A, class C, class U, class E>
const A& ArcIterator<CompactFst<A, C, U, ShrunkArrayFstData<E, U>>>::Value()
    const {
  arc_ = compactor_->Expand(state_, Decode(first_ + pos_), flags_);
  return arc_;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_SHRUNK_ARRAY_FST_DATA_INL_H_
