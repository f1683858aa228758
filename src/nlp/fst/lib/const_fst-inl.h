// Template bodies of the constant FST (const_fst.h).

#ifndef NLP_FST_LIB_CONST_FST_INL_H_
#define NLP_FST_LIB_CONST_FST_INL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <type_traits>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/const_fst.h"
#include "nlp/fst/lib/fst_header.h"

namespace nlp_fst {
namespace internal {

// An empty implementation, the one Read starts from, with the properties of an empty FST plus
// kExpanded.
template <class A, class U>
ConstFstImpl<A, U>::ConstFstImpl() {
  this->SetType("const");
  this->SetProperties(kNullProperties | kStaticProperties);
}

template <class A, class U>
ConstFstImpl<A, U>::ConstFstImpl(const Fst<A>& fst) {
  // State records are written with WriteRaw and used in place when mapped, so their size must be
  // exactly the sum of their fields.
  static_assert(sizeof(ConstState) == sizeof(Weight) + 4 * sizeof(U),
                "state records are stored without padding");
  this->SetType("const");
  this->SetInputSymbols(fst.InputSymbols());
  this->SetOutputSymbols(fst.OutputSymbols());
  start_ = fst.Start();
  // A first pass counts states and arcs so that each region is allocated once, at its final size.
  // The second pass visits states 0 to nstates-1, which is why the source's states must be
  // numbered densely.
  size_t nstates = 0;
  size_t narcs = 0;
  for (StateIterator<Fst<A>> siter(fst); !siter.Done(); siter.Next()) {
    ++nstates;
    for (ArcIterator<Fst<A>> aiter(fst, siter.Value()); !aiter.Done();
         aiter.Next()) {
      ++narcs;
    }
  }
  states_region_ = MappedFile::Allocate(nstates * sizeof(ConstState));
  arcs_region_ = MappedFile::Allocate(narcs * sizeof(A));
  states_ = static_cast<ConstState*>(states_region_->mutable_data());
  arcs_ = static_cast<A*>(arcs_region_->mutable_data());
  nstates_ = static_cast<StateId>(nstates);
  size_t pos = 0;
  for (StateId s = 0; s < nstates_; ++s) {
    // The regions are raw memory, so records and arcs are constructed in place.
    ConstState* state = new (states_ + s) ConstState;
    state->final_weight = fst.Final(s);
    // pos runs over all arcs, so each state's arcs follow those of the state before it: states
    // with 2 and 3 arcs get pos 0 and 2, and narcs_ ends at 5.
    state->pos = static_cast<U>(pos);
    state->narcs = 0;
    state->niepsilons = 0;
    state->noepsilons = 0;
    for (ArcIterator<Fst<A>> aiter(fst, s); !aiter.Done(); aiter.Next()) {
      const A& arc = aiter.Value();
      ++state->narcs;
      // Epsilon counts are kept per state, so NumInputEpsilons and NumOutputEpsilons answer
      // straight from the record.
      if (arc.ilabel == 0) ++state->niepsilons;
      if (arc.olabel == 0) ++state->noepsilons;
      new (arcs_ + pos) A(arc);
      ++pos;
    }
  }
  narcs_ = pos;
  this->SetProperties(fst.Properties(kCopyProperties, true) |
                      kStaticProperties);
}

template <class A, class U>
ConstFstImpl<A, U>::~ConstFstImpl() {
  // The regions are owned here; states_ and arcs_ point into them.
  delete arcs_region_;
  delete states_region_;
}

template <class A, class U>
bool ConstFstImpl<A, U>::IsMapped() const {
  // Empty or absent regions are skipped, and any other region that is not mapped gives false. True
  // needs at least one mapped region, so an FST with no states and no arcs reports false.
  bool mapped = false;
  for (const MappedFile* region : {states_region_, arcs_region_}) {
    if (region == nullptr || region->size() == 0) continue;
    if (!region->is_mapped()) return false;
    mapped = true;
  }
  return mapped;
}

template <class A, class U>
ConstFstImpl<A, U>* ConstFstImpl<A, U>::Read(std::istream& strm,
                                             const FstReadOptions& opts) {
  // Held by unique_ptr so that every early return deletes the partial implementation, together
  // with any region already read.
  std::unique_ptr<ConstFstImpl> impl(new ConstFstImpl);
  FstHeader hdr;
  if (!impl->ReadHeader(strm, opts, kMinFileVersion, &hdr)) return nullptr;
  // A constant FST is expanded and never mutable, whatever a damaged header
  // claims: code that trusts "mutable" would cast it to a mutable FST.
  impl->SetProperties((hdr.Properties() & kCopyProperties) | kStaticProperties);
  // The counts decide how much is read; they must fit the record types.
  if (hdr.NumStates() < 0 ||
      hdr.NumStates() > std::numeric_limits<StateId>::max() ||
      hdr.NumArcs() < 0 ||
      static_cast<uint64_t>(hdr.NumArcs()) > std::numeric_limits<U>::max()) {
    LOG(ERROR) << "ConstFst::Read: Bad number of states or arcs: "
               << opts.source;
    return nullptr;
  }
  // The start may be kNoStateId or a state below NumStates; with 0 states only kNoStateId passes.
  if (hdr.Start() < kNoStateId || hdr.Start() >= hdr.NumStates()) {
    LOG(ERROR) << "ConstFst::Read: Bad start state: " << opts.source;
    return nullptr;
  }
  impl->start_ = static_cast<StateId>(hdr.Start());
  impl->nstates_ = static_cast<StateId>(hdr.NumStates());
  impl->narcs_ = static_cast<size_t>(hdr.NumArcs());
  // Version 1 files are aligned whether or not the flag is set; setting it lets one test serve
  // both versions.
  if (hdr.Version() == kAlignedFileVersion) {
    hdr.SetFlags(hdr.GetFlags() | kHeaderAligned);
  }
  const bool aligned = (hdr.GetFlags() & kHeaderAligned) != 0;
  const bool map = opts.mode == FstReadOptions::kMap;

  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "ConstFst::Read: Alignment failed: " << opts.source;
    return nullptr;
  }
  // In map mode the states are used in place in a mapping of the file; otherwise they are read
  // into a new region. The count is widened to size_t before the multiplication.
  impl->states_region_ =
      MappedFile::Map(&strm, map, opts.source,
                      static_cast<size_t>(impl->nstates_) * sizeof(ConstState));
  if (!strm || impl->states_region_ == nullptr) {
    LOG(ERROR) << "ConstFst::Read: Read failed: " << opts.source;
    return nullptr;
  }
  impl->states_ =
      static_cast<ConstState*>(impl->states_region_->mutable_data());

  if (aligned && !AlignInput(strm)) {
    LOG(ERROR) << "ConstFst::Read: Alignment failed: " << opts.source;
    return nullptr;
  }
  impl->arcs_region_ =
      MappedFile::Map(&strm, map, opts.source, impl->narcs_ * sizeof(A));
  if (!strm || impl->arcs_region_ == nullptr) {
    LOG(ERROR) << "ConstFst::Read: Read failed: " << opts.source;
    return nullptr;
  }
  impl->arcs_ = static_cast<A*>(impl->arcs_region_->mutable_data());

  // The counts have been checked, but each record's pos, narcs and nextstate also came from the
  // file; only after Validate may the FST be handed out.
  if (!impl->Validate(opts.source)) return nullptr;
  return impl.release();
}

template <class A, class U>
bool ConstFstImpl<A, U>::Validate(const std::string& source) const {
  for (StateId s = 0; s < nstates_; ++s) {
    const ConstState& state = states_[s];
    // Widened to 64 bits so the sum cannot wrap: with U = uint32_t, pos 4294967295 plus 2 arcs
    // would give 1 in 32 bits and pass.
    if (static_cast<uint64_t>(state.pos) + state.narcs > narcs_) {
      LOG(ERROR) << "ConstFst::Read: Arcs of state " << s
                 << " lie outside the arc array: " << source;
      return false;
    }
  }
  for (size_t i = 0; i < narcs_; ++i) {
    // Checked so that following any arc indexes states_ within its bounds.
    const StateId nextstate = arcs_[i].nextstate;
    if (nextstate < 0 || nextstate >= nstates_) {
      LOG(ERROR) << "ConstFst::Read: Arc " << i << " leads to state "
                 << nextstate << " outside the FST: " << source;
      return false;
    }
  }
  return true;
}

// Writes the arc records of one state. Arcs whose record has padding (the
// 64-bit weight) are written field by field with zero padding, so that files
// do not depend on the contents of uninitialised bytes.
template <class A>
void WriteConstArcs(std::ostream& strm, const A* arcs, size_t narcs) {
  using Weight = typename A::Weight;
  static_assert(std::is_standard_layout<A>::value, "arcs are stored raw");
  // This is three 32-bit fields plus the weight. When the arc is no larger than that, it has no
  // padding and the whole array goes out in one write, as with a 4-byte weight in a 16-byte arc.
  constexpr size_t kFieldBytes =
      sizeof(int32_t) * 3 + sizeof(typename A::Weight);
  if (sizeof(A) == kFieldBytes) {
    strm.write(reinterpret_cast<const char*>(arcs),
               static_cast<std::streamsize>(narcs * sizeof(A)));
    return;
  }
  for (size_t i = 0; i < narcs; ++i) {
    const A& arc = arcs[i];
    // The record is zeroed so padding bytes are written as zeros. Each field goes to its own
    // offset, so the record keeps the in-memory layout that mapped reading relies on.
    char record[sizeof(A)] = {};
    std::memcpy(record + offsetof(A, ilabel), &arc.ilabel, sizeof(arc.ilabel));
    std::memcpy(record + offsetof(A, olabel), &arc.olabel, sizeof(arc.olabel));
    std::memcpy(record + offsetof(A, weight), &arc.weight, sizeof(Weight));
    std::memcpy(record + offsetof(A, nextstate), &arc.nextstate,
                sizeof(arc.nextstate));
    strm.write(record, sizeof(A));
  }
}

}  // namespace internal

template <class A, class U>
ConstFst<A, U>* ConstFst<A, U>::Read(std::istream& strm,
                                     const FstReadOptions& opts) {
  // A failed read yields null, with no FST built around it.
  Impl* impl = Impl::Read(strm, opts);
  return impl != nullptr ? new ConstFst(impl) : nullptr;
}

template <class A, class U>
bool ConstFst<A, U>::Write(std::ostream& strm,
                           const FstWriteOptions& opts) const {
  using ConstState = typename Impl::ConstState;
  const Impl* impl = this->GetImpl();
  const int32_t version =
      opts.align ? Impl::kAlignedFileVersion : Impl::kFileVersion;
  // The header is written before the body and never rewritten, so the counts it carries are taken
  // here and compared afterwards with those seen in the loops.
  const StateId expected_nstates = impl->NumStates();
  const size_t expected_narcs = impl->NumArcsTotal();
  FstHeader hdr;
  hdr.SetStart(impl->Start());
  hdr.SetNumStates(expected_nstates);
  hdr.SetNumArcs(static_cast<int64_t>(expected_narcs));
  // The stored properties are the copyable bits plus kExpanded, the same bits Read keeps.
  FstImpl<A>::WriteFstHeader(
      *this, strm, opts, version, impl->Type(),
      this->Properties(kCopyProperties, true) | Impl::kStaticProperties, &hdr);
  if (opts.align && !AlignOutput(strm)) {
    LOG(ERROR) << "Could not align file during write after header";
    return false;
  }
  // Records are rebuilt from the implementation, with pos as a running total of arcs, in the order
  // the arcs are written below.
  StateId nstates = 0;
  size_t pos = 0;
  for (StateIterator<ConstFst> siter(*this); !siter.Done(); siter.Next()) {
    const StateId s = siter.Value();
    ConstState state;
    state.final_weight = impl->Final(s);
    state.pos = static_cast<U>(pos);
    state.narcs = static_cast<U>(impl->NumArcs(s));
    state.niepsilons = static_cast<U>(impl->NumInputEpsilons(s));
    state.noepsilons = static_cast<U>(impl->NumOutputEpsilons(s));
    WriteRaw(strm, state);
    pos += impl->NumArcs(s);
    ++nstates;
  }
  if (opts.align && !AlignOutput(strm)) {
    LOG(ERROR) << "Could not align file during write after writing states";
  }
  // Arcs go out state by state in the same order, so each record's pos indexes that state's first
  // arc in the file.
  for (StateIterator<ConstFst> siter(*this); !siter.Done(); siter.Next()) {
    ArcIteratorData<A> data;
    impl->InitArcIterator(siter.Value(), &data);
    internal::WriteConstArcs(strm, data.arcs, data.narcs);
  }
  // Flushed first so that buffered write errors show in the stream state.
  strm.flush();
  if (!strm) {
    LOG(ERROR) << "ConstFst Write write failed: " << opts.source;
    return false;
  }
  if (nstates != expected_nstates) {
    LOG(ERROR) << "Inconsistent number of states observed during write";
    return false;
  }
  if (pos != expected_narcs) {
    LOG(ERROR) << "Inconsistent number of arcs observed during write";
    return false;
  }
  return true;
}

template <class A, class U>
bool ConstFst<A, U>::Write(const std::string& filename) const {
  return this->WriteFile(filename);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_CONST_FST_INL_H_
