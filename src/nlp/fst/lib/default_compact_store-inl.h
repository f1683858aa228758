// Template bodies of the default compact store (default_compact_store.h).

#ifndef NLP_FST_LIB_DEFAULT_COMPACT_STORE_INL_H_
#define NLP_FST_LIB_DEFAULT_COMPACT_STORE_INL_H_

#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/default_compact_store.h"
#include "nlp/fst/lib/fst_error.h"

namespace nlp_fst {

// Stores an element into the store's array. Element types with padding
// (LowOrderElement) overload it to assign field by field, so that the
// padding of the value-initialised array stays zero in files.
template <class E>
void AssignCompactElement(E* dst, const E& src) {
  *dst = src;
}
namespace internal {

// Whether the header's counts and start state can describe a compact FST
// whose store has an unsigned index of type U: state ids are int32, and the
// index holds nstates + 1 entries. Logs an ERROR line naming `store` when not.
template <class U>
bool CompactHeaderCountsFit(const FstHeader& hdr, const char* store,
                            const std::string& source) {
  // States are int32 ids, so more than the int32 maximum is rejected. The state count must also
  // stay strictly below U's maximum because the index holds nstates + 1 entries: with a 16-bit U,
  // 65534 states pass and 65535 fail. Arcs may reach U's maximum. Negative counts fail first, so
  // the uint64 casts never see them.
  const int64_t max_states = std::numeric_limits<int32_t>::max();
  if (hdr.NumStates() < 0 || hdr.NumStates() > max_states ||
      static_cast<uint64_t>(hdr.NumStates()) >=
          static_cast<uint64_t>(std::numeric_limits<U>::max()) ||
      hdr.NumArcs() < 0 ||
      static_cast<uint64_t>(hdr.NumArcs()) >
          static_cast<uint64_t>(std::numeric_limits<U>::max())) {
    LOG(ERROR) << store << "::Read: Bad number of states or arcs: " << source;
    return false;
  }
  // Any start below kNoStateId, or at or beyond NumStates(), is rejected; kNoStateId itself
  // passes.
  if (hdr.Start() < kNoStateId || hdr.Start() >= hdr.NumStates()) {
    LOG(ERROR) << store << "::Read: Bad start state: " << source;
    return false;
  }
  return true;
}

}  // namespace internal

template <class E, class U>
template <class C>
DefaultCompactStore<E, U>::DefaultCompactStore(const C& compactor) {
  // A variable-size compactor (Size() == -1) still gets its one-entry index, holding 0, which is
  // nstates_ + 1 entries for zero states. Write() emits that entry.
  if (compactor.Size() == -1) states_ = new U[1]();
}

template <class E, class U>
template <class A, class C>
DefaultCompactStore<E, U>::DefaultCompactStore(const Fst<A>& fst,
                                               const C& compactor)
    : start_(fst.Start()) {
  using Weight = typename A::Weight;
  using StateId = typename A::StateId;
  // The first pass only counts, so both arrays can be sized before any element is built.
  const ssize_t size = compactor.Size();
  U nfinal = 0;
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    ++nstates_;
    narcs_ += static_cast<U>(fst.NumArcs(s));
    if (fst.Final(s) != Weight::Zero()) ++nfinal;
  }
  // A variable-size example: 3 states with 2, 0 and 1 arcs, only state 1 final, give ncompacts_ =
  // 4. The second pass then fills states_ = {0, 2, 3, 4}.
  if (size == -1) {
    states_ = new U[static_cast<size_t>(nstates_) + 1];
    ncompacts_ = narcs_ + nfinal;
    states_[nstates_] = ncompacts_;
  } else {
    // A fixed-size compactor gives every state exactly `size` elements, so the counted arcs plus
    // finals must equal nstates * size. For size 1 and 3 states, that is 3 elements.
    ncompacts_ = nstates_ * static_cast<U>(size);
    if (narcs_ + nfinal != ncompacts_) {
      FSTERROR() << "DefaultCompactStore: compactor incompatible with fst";
      SetBad(size);
      return;
    }
  }
  compacts_ = new E[ncompacts_]();
  // Value-initialisation need not clear padding; files hold these bytes.
  if (std::is_trivially_copyable<E>::value) {
    // For types that are not trivially copyable, the zeroed bytes rely on AssignCompactElement
    // instead.
    std::memset(static_cast<void*>(compacts_), 0,
                static_cast<size_t>(ncompacts_) * sizeof(E));
  }
  // The states in id order: the final-weight element first, then one
  // element per arc. A fixed-size compactor needs exactly `size` of them.
  U pos = 0;
  // fits turns false before any write past ncompacts_, or when a fixed-size state has more or
  // fewer than `size` elements. A second traversal that yields more elements than the first pass
  // counted is caught the same way.
  bool fits = true;
  for (StateId s = 0; fits && s < static_cast<StateId>(nstates_); ++s) {
    const U begin = pos;
    // states_ is non-null here only for a variable-size compactor; the fixed-size branch never
    // allocates it.
    if (states_ != nullptr) states_[s] = pos;
    const Weight final_weight = fst.Final(s);
    if (final_weight != Weight::Zero()) {
      if (pos == ncompacts_) {
        fits = false;
        break;
      }
      // The final weight is encoded as a pseudo-arc with kNoLabel labels and no destination. It is
      // placed before the state's arcs.
      AssignCompactElement(&compacts_[pos++],
                           compactor.Compact(s, A(kNoLabel, kNoLabel,
                                                  final_weight, kNoStateId)));
    }
    for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      if (pos == ncompacts_ ||
          (size != -1 && pos - begin == static_cast<U>(size))) {
        fits = false;
        break;
      }
      AssignCompactElement(&compacts_[pos++],
                           compactor.Compact(s, aiter.Value()));
    }
    // This catches a fixed-size state with too few elements.
    if (size != -1 && pos - begin != static_cast<U>(size)) fits = false;
  }
  // pos != ncompacts_ means the second pass produced fewer elements than were counted.
  if (!fits || pos != ncompacts_) {
    FSTERROR() << "DefaultCompactStore: compactor incompatible with fst";
    SetBad(size);
  }
}

template <class E, class U>
void DefaultCompactStore<E, U>::SetBad(ssize_t size) {
  delete[] states_;
  delete[] compacts_;
  // After a failure, the store has the same shape as the empty constructor builds for the same
  // compactor.
  states_ = size == -1 ? new U[1]() : nullptr;
  compacts_ = nullptr;
  nstates_ = 0;
  ncompacts_ = 0;
  narcs_ = 0;
  start_ = kNoStateId;
  error_ = true;
}

template <class E, class U>
DefaultCompactStore<E, U>::~DefaultCompactStore() {
  // After Read(), the arrays point into the mapped regions, so the regions are deleted instead of
  // the arrays.
  if (states_region_ != nullptr) {
    delete states_region_;
  } else {
    delete[] states_;
  }
  if (compacts_region_ != nullptr) {
    delete compacts_region_;
  } else {
    delete[] compacts_;
  }
}

template <class E, class U>
template <class C>
DefaultCompactStore<E, U>* DefaultCompactStore<E, U>::Read(
    std::istream& strm, const FstReadOptions& opts, const FstHeader& hdr,
    const C& compactor) {
  // The header counts are validated before they are narrowed to U.
  if (!internal::CompactHeaderCountsFit<U>(hdr, "DefaultCompactStore",
                                           opts.source)) {
    return nullptr;
  }
  // Every early return frees the partial store, and the destructor releases any region already
  // mapped.
  std::unique_ptr<DefaultCompactStore> data(new DefaultCompactStore);
  data->start_ = static_cast<int32_t>(hdr.Start());
  data->nstates_ = static_cast<U>(hdr.NumStates());
  data->narcs_ = static_cast<U>(hdr.NumArcs());
  // Alignment follows the header's flag, not the read options.
  const bool aligned = (hdr.GetFlags() & kHeaderAligned) != 0;
  const bool map = opts.mode == FstReadOptions::kMap;
  const ssize_t size = compactor.Size();
  if (size == -1) {
    if (aligned && !AlignInput(strm)) {
      LOG(ERROR) << "DefaultCompactStore::Read: Alignment failed: "
                 << opts.source;
      return nullptr;
    }
    const size_t nentries = static_cast<size_t>(data->nstates_) + 1;
    data->states_region_ =
        MappedFile::Map(&strm, map, opts.source, nentries * sizeof(U));
    if (!strm || data->states_region_ == nullptr) {
      LOG(ERROR) << "DefaultCompactStore::Read: Read failed: " << opts.source;
      return nullptr;
    }
    // From here states_ is owned by states_region_.
    data->states_ = static_cast<U*>(data->states_region_->mutable_data());
    // Every state's range must lie inside the element array: the index
    // starts at 0 and never decreases, and its last entry is the number of
    // elements.
    if (data->states_[0] != 0) {
      LOG(ERROR) << "DefaultCompactStore::Read: Bad state index: "
                 << opts.source;
      return nullptr;
    }
    // Example: {0, 2, 3, 4} passes, while {0, 3, 2, 4} fails at i = 2.
    for (size_t i = 1; i < nentries; ++i) {
      if (data->states_[i] < data->states_[i - 1]) {
        LOG(ERROR) << "DefaultCompactStore::Read: Bad state index: "
                   << opts.source;
        return nullptr;
      }
    }
    // Because the entries never decrease, every state's range lies within [0, ncompacts_).
    data->ncompacts_ = data->states_[data->nstates_];
  } else {
    // The product is taken in 64 bits, so overflow shows before narrowing. With a 16-bit U, 40000
    // states of size 2 give 80000 and are rejected.
    const uint64_t ncompacts =
        static_cast<uint64_t>(data->nstates_) * static_cast<uint64_t>(size);
    if (ncompacts > std::numeric_limits<U>::max()) {
      LOG(ERROR) << "DefaultCompactStore::Read: Bad number of states or arcs: "
                 << opts.source;
      return nullptr;
    }
    data->ncompacts_ = static_cast<U>(ncompacts);
  }
  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "DefaultCompactStore::Read: Alignment failed: "
               << opts.source;
    return nullptr;
  }
  data->compacts_region_ =
      MappedFile::Map(&strm, map, opts.source,
                      static_cast<size_t>(data->ncompacts_) * sizeof(E));
  if (!strm || data->compacts_region_ == nullptr) {
    LOG(ERROR) << "DefaultCompactStore::Read: Read failed: " << opts.source;
    return nullptr;
  }
  data->compacts_ = static_cast<E*>(data->compacts_region_->mutable_data());
  return data.release();
}

template <class E, class U>
bool DefaultCompactStore<E, U>::Write(std::ostream& strm,
                                      const FstWriteOptions& opts) const {
  // Only variable-size stores have an index. This matches Read(), which expects one only when
  // Size() == -1.
  if (states_ != nullptr) {
    // Padding follows opts.align, while Read() skips padding by the header's aligned flag. The two
    // must agree.
    if (opts.align && !AlignOutput(strm)) {
      LOG(ERROR) << "DefaultCompactStore::Write: Alignment failed: "
                 << opts.source;
      return false;
    }
    strm.write(reinterpret_cast<const char*>(states_),
               static_cast<std::streamsize>(
                   (static_cast<size_t>(nstates_) + 1) * sizeof(U)));
  }
  if (opts.align && !AlignOutput(strm)) {
    LOG(ERROR) << "DefaultCompactStore::Write: Alignment failed: "
               << opts.source;
    return false;
  }
  // A bad store has ncompacts_ == 0, so this writes no bytes.
  strm.write(reinterpret_cast<const char*>(compacts_),
             static_cast<std::streamsize>(static_cast<size_t>(ncompacts_) *
                                          sizeof(E)));
  // Flushing makes write failures show in the stream state before it is checked.
  strm.flush();
  if (!strm) {
    LOG(ERROR) << "DefaultCompactStore::Write: Write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class E, class U>
const std::string& DefaultCompactStore<E, U>::Type() {
  // The string is never destroyed, so the reference stays valid even during static destruction.
  static const std::string* const type = new std::string("compact");
  return *type;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DEFAULT_COMPACT_STORE_INL_H_
