// Template bodies of the file form of vector FSTs (declared in
// vector_fst.h). Instantiated for the plain arc types in vector_fst_io.cc.
//
// Body, after the header and symbol tables: per state in id order its final
// weight, an int64 arc count and its arcs (input label, output label, weight,
// next state); the header carries the state count, or -1 when it was not
// known while writing to a stream that cannot seek.

#ifndef NLP_FST_LIB_VECTOR_FST_IO_INL_H_
#define NLP_FST_LIB_VECTOR_FST_IO_INL_H_

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_io-inl.h"
#include "nlp/fst/lib/vector_fst.h"
#include "nlp/fst/lib/weight_io.h"

namespace nlp_fst {

namespace internal {

// Entries worth reserving for `count` records of at least `record_bytes`
// bytes each when `bytes_left` bytes remain (-1: unknown): never more than
// the stream can hold, so a damaged count costs no memory.
inline size_t ReserveBound(int64_t count, size_t record_bytes,
                           int64_t bytes_left) {
  constexpr int64_t kUnknownLengthBound = 1 << 16;
  const int64_t bound = bytes_left >= 0
                            ? bytes_left / static_cast<int64_t>(record_bytes)
                            : kUnknownLengthBound;
  return static_cast<size_t>(std::max<int64_t>(0, std::min(count, bound)));
}

}  // namespace internal

template <class S>
VectorFstImpl<S>* VectorFstImpl<S>::Read(std::istream& strm,
                                         const FstReadOptions& opts,
                                         bool own_state_ids) {
  using Weight = typename Arc::Weight;
  std::unique_ptr<VectorFstImpl> impl(new VectorFstImpl);
  FstHeader hdr;
  if (!impl->ReadHeader(strm, opts, kMinFileVersion, &hdr)) return nullptr;
  if (hdr.Start() < kNoStateId ||
      hdr.Start() > std::numeric_limits<StateId>::max()) {
    LOG(ERROR) << "VectorFst::Read: Bad start state: " << opts.source;
    return nullptr;
  }
  impl->Base::SetStart(static_cast<StateId>(hdr.Start()));
  // The smallest state and arc records, for bounding reservations.
  constexpr size_t kMinStateBytes = sizeof(int64_t) + 1;
  constexpr size_t kMinArcBytes = 3 * sizeof(int32_t) + 1;
  const int64_t bytes_left = StreamBytesLeft(strm);
  if (hdr.NumStates() > 0) {
    impl->ReserveStates(static_cast<StateId>(
        internal::ReserveBound(hdr.NumStates(), kMinStateBytes, bytes_left)));
  }
  int64_t s = 0;
  for (; hdr.NumStates() == kNoStateId || s < hdr.NumStates(); ++s) {
    Weight final_weight;
    ReadWeight(strm, &final_weight);
    if (!strm) break;
    if (s == std::numeric_limits<StateId>::max()) {
      LOG(ERROR) << "VectorFst::Read: too many states: " << opts.source;
      return nullptr;
    }
    impl->Base::AddState();
    State* state = impl->GetState(static_cast<StateId>(s));
    state->SetFinal(final_weight);
    int64_t narcs = 0;
    ReadRaw(strm, &narcs);
    if (!strm) {
      LOG(ERROR) << "VectorFst::Read: read failed: " << opts.source;
      return nullptr;
    }
    if (narcs > 0) {
      const int64_t left = StreamBytesLeft(strm);
      state->ReserveArcs(internal::ReserveBound(narcs, kMinArcBytes, left));
    }
    for (int64_t j = 0; j < narcs; ++j) {
      Arc arc;
      ReadRaw(strm, &arc.ilabel);
      ReadRaw(strm, &arc.olabel);
      ReadWeight(strm, &arc.weight);
      ReadRaw(strm, &arc.nextstate);
      if (!strm) {
        LOG(ERROR) << "VectorFst::Read: read failed: " << opts.source;
        return nullptr;
      }
      state->AddArc(arc);
    }
  }
  if (hdr.NumStates() != kNoStateId && hdr.NumStates() != s) {
    LOG(ERROR) << "VectorFst::Read: unexpected end of file: " << opts.source;
    return nullptr;
  }
  // Traversals index states by these ids: they must name states of the FST,
  // or for ids of another FST's states at least be state ids.
  const StateId nstates = impl->NumStates();
  const StateId bound =
      own_state_ids ? nstates : std::numeric_limits<StateId>::max();
  if (impl->Start() >= bound) {
    LOG(ERROR) << "VectorFst::Read: Bad start state: " << opts.source;
    return nullptr;
  }
  for (StateId t = 0; t < nstates; ++t) {
    const State* state = impl->GetState(t);
    for (size_t j = 0; j < state->NumArcs(); ++j) {
      const StateId nextstate = state->GetArc(j).nextstate;
      if (nextstate < 0 || nextstate >= bound) {
        LOG(ERROR) << "VectorFst::Read: Arc of state " << t
                   << " leads to state " << nextstate
                   << " outside the FST: " << opts.source;
        return nullptr;
      }
    }
  }
  return impl.release();
}

template <class A, class S>
VectorFst<A, S>* VectorFst<A, S>::Read(std::istream& strm,
                                       const FstReadOptions& opts,
                                       bool own_state_ids) {
  Impl* impl = Impl::Read(strm, opts, own_state_ids);
  return impl != nullptr ? new VectorFst(impl) : nullptr;
}

template <class A, class S>
bool VectorFst<A, S>::Write(std::ostream& strm,
                            const FstWriteOptions& opts) const {
  return WriteFst(*this, strm, opts);
}

template <class A, class S>
bool VectorFst<A, S>::Write(const std::string& filename) const {
  return this->WriteFile(filename);
}

template <class A, class S>
template <class F>
bool VectorFst<A, S>::WriteFst(const F& fst, std::ostream& strm,
                               const FstWriteOptions& opts) {
  constexpr int kFileVersion = 2;
  // Unless the state count is known before the body, the header is written
  // with -1 and rewritten at `start_offset` once the states are counted.
  bool update_header = true;
  uint32_t start_offset = 0xffffffffU;
  FstHeader hdr;
  hdr.SetStart(fst.Start());
  hdr.SetNumStates(kNoStateId);
  if (fst.Properties(kExpanded, false)) {
    hdr.SetNumStates(CountStates(fst));
    update_header = false;
    start_offset = 0;
  } else {
    const std::streamoff pos = strm.tellp();
    if (pos >= 0) {
      hdr.SetNumStates(CountStates(fst));
      update_header = false;
      start_offset = static_cast<uint32_t>(pos);
    }
  }
  const uint64_t properties =
      fst.Properties(kCopyProperties, false) | Impl::kStaticProperties;
  FstImpl<A>::WriteFstHeader(fst, strm, opts, kFileVersion, "vector",
                             properties, &hdr);
  int64_t num_states = 0;
  for (StateIterator<F> siter(fst); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    WriteWeight(strm, fst.Final(s));
    const int64_t narcs = static_cast<int64_t>(fst.NumArcs(s));
    WriteRaw(strm, narcs);
    for (ArcIterator<F> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const A& arc = aiter.Value();
      WriteRaw(strm, arc.ilabel);
      WriteRaw(strm, arc.olabel);
      WriteWeight(strm, arc.weight);
      WriteRaw(strm, arc.nextstate);
    }
    ++num_states;
  }
  strm.flush();
  if (!strm) {
    LOG(ERROR) << "VectorFst::Write: write failed: " << opts.source;
    return false;
  }
  if (update_header) {
    hdr.SetNumStates(num_states);
    return FstImpl<A>::UpdateFstHeader(fst, strm, opts, kFileVersion, "vector",
                                       properties, &hdr, start_offset);
  }
  if (num_states != hdr.NumStates()) {
    LOG(ERROR) << "Inconsistent number of states observed during write";
    return false;
  }
  return true;
}

#define NLP_FST_VECTOR_FST_IO_INSTANCES(PREFIX, A)                          \
  PREFIX template VectorFstImpl<VectorState<A>>*                            \
  VectorFstImpl<VectorState<A>>::Read(std::istream&, const FstReadOptions&, \
                                      bool);                                \
  PREFIX template VectorFst<A>* VectorFst<A>::Read(                         \
      std::istream&, const FstReadOptions&, bool);                          \
  PREFIX template bool VectorFst<A>::Write(std::ostream&,                   \
                                           const FstWriteOptions&) const;   \
  PREFIX template bool VectorFst<A>::Write(const std::string&) const;       \
  PREFIX template bool VectorFst<A>::WriteFst(                              \
      const VectorFst<A>&, std::ostream&, const FstWriteOptions&);

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_VECTOR_FST_IO_INL_H_
