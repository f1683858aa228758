// Template bodies of edit_fst.h, with the file form. Included only by
// edit_fst.cc, which instantiates edit FSTs for the plain arc types.
//
// File form: the header (type "edit", version 2, no symbol tables; its
// start state and state count are those of the edit FST, its arc count 0),
// the wrapped FST as its own Write writes it with a header, the edited
// states as a vector FST with a header, the id map (int64 count, then pairs
// of int32 external and internal id), the changed final weights (int64
// count, then pairs of int32 external id and weight) and the int32 number of
// new states. Map entries come in no particular order.

#ifndef NLP_FST_LIB_EDIT_FST_INL_H_
#define NLP_FST_LIB_EDIT_FST_INL_H_

#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/casts.h"
#include "logging/decoder_logger.h"
#include "nlp/fst/lib/binary_io.h"
#include "nlp/fst/lib/edit_fst.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_io-inl.h"
#include "nlp/fst/lib/properties-inl.h"
#include "nlp/fst/lib/weight_io.h"

namespace nlp_fst {
namespace internal {

// Edit FST files nest one edit FST inside another, read by recursion; a file
// may nest at most this deep, so that a damaged or hostile one cannot
// exhaust the stack.
constexpr int kMaxEditFstReadDepth = 100;

// The mutable arc iterator of an edit FST: the edited states' own iterator,
// which keeps their word up to date, plus the same update of the edit FST's
// word, so that the edit FST never claims what a replaced arc undid.
template <class A, class MutableFstT>
class EditFstMutableArcIterator : public MutableArcIteratorBase<A> {
 public:
  // The iterator works on the internal id inside the edited states. The properties pointer is kept
  // raw, so the word it points at must outlive the iterator.
  EditFstMutableArcIterator(MutableFstT* edited_states,
                            typename A::StateId internal_id,
                            uint64_t* properties)
      : iter_(edited_states, internal_id), properties_(properties) {}

 private:
  bool Done_() const override { return iter_.Done(); }
  const A& Value_() const override { return iter_.Value(); }
  void Next_() override { iter_.Next(); }
  size_t Position_() const override { return iter_.Position(); }
  void Reset_() override { iter_.Reset(); }
  void Seek_(size_t a) override { iter_.Seek(a); }
  // The new properties are computed from the old arc before SetValue replaces it. After the
  // replacement the old arc could no longer be read.
  void SetValue_(const A& arc) override {
    *properties_ = SetArcProperties(*properties_, iter_.Value(), arc);
    iter_.SetValue(arc);
  }
  uint32_t Flags_() const override { return iter_.Flags(); }
  void SetFlags_(uint32_t flags, uint32_t mask) override {
    iter_.SetFlags(flags, mask);
  }

  MutableArcIterator<MutableFstT> iter_;
  // Points at the owning implementation's properties word, which this iterator keeps up to date.
  uint64_t* properties_;
};

// How deep EditFstImpl::Read is nested on this thread.
inline int& EditFstReadDepth() {
  // Being thread_local, reads on different threads keep separate depth counts and do not count
  // against one another.
  static thread_local int depth = 0;
  return depth;
}

// ref_count_ is not copied, so it keeps its default of 1: the copy belongs only to the
// implementation that made it.
template <class A, class W, class M>
EditFstData<A, W, M>::EditFstData(const EditFstData& other)
    : edited_states_(other.edited_states_),
      internal_ids_(other.internal_ids_),
      final_weight_edits_(other.final_weight_edits_),
      new_state_count_(other.new_state_count_) {}

// The map of changed final weights and the id map never hold the same state. GetEditableInternalId
// moves a pending weight out of the map, and SetFinal writes the map only for states without an
// internal id. So this order of lookups finds the one place where the weight lives.
template <class A, class W, class M>
typename A::Weight EditFstData<A, W, M>::Final(StateId s,
                                               const W* wrapped) const {
  const auto final_it = final_weight_edits_.find(s);
  if (final_it != final_weight_edits_.end()) return final_it->second;
  return ReadState(s, wrapped,
                   [](const auto& fst, StateId t) { return fst.Final(t); });
}

// On the first call for a wrapped state s, its arcs and final weight are copied into a new edited
// state; later calls return the same id. New states already got an id from AddState, so they are
// never copied. Example: with edits to wrapped states 2 and then 4, they get internal ids 0 and 1.
template <class A, class W, class M>
typename A::StateId EditFstData<A, W, M>::GetEditableInternalId(
    StateId s, const W* wrapped) {
  const StateId known = InternalId(s);
  if (known != kNoStateId) return known;
  const StateId internal_id = edited_states_.AddState();
  VLOG(2) << "EditFstData::GetEditableInternalId: editing state " << s
          << " of original fst; new internal state id:" << internal_id;
  internal_ids_.emplace(s, internal_id);
  edited_states_.ReserveArcs(internal_id, wrapped->NumArcs(s));
  for (ArcIterator<W> aiter(*wrapped, s); !aiter.Done(); aiter.Next()) {
    edited_states_.AddArc(internal_id, aiter.Value());
  }
  // A pending changed weight wins over the wrapped weight and is erased, which keeps a state in at
  // most one of the two maps. Valid rejects a file where a state is in both.
  const auto final_it = final_weight_edits_.find(s);
  if (final_it != final_weight_edits_.end()) {
    edited_states_.SetFinal(internal_id, final_it->second);
    final_weight_edits_.erase(final_it);
  } else {
    edited_states_.SetFinal(internal_id, wrapped->Final(s));
  }
  return internal_id;
}

template <class A, class W, class M>
void EditFstData<A, W, M>::SetFinal(StateId s, Weight weight) {
  const StateId internal_id = InternalId(s);
  if (internal_id != kNoStateId) {
    edited_states_.SetFinal(internal_id, weight);
  } else {
    final_weight_edits_[s] = weight;
  }
}

// The external id is the wrapped state count plus the new states made so far. The internal id is
// whatever edited_states_ hands out next. Example: with 10 wrapped states and 2 new ones, the next
// new state gets external id 12, while its internal id may be 0 if no wrapped state was ever
// copied.
template <class A, class W, class M>
typename A::StateId EditFstData<A, W, M>::AddState(StateId wrapped_states) {
  const StateId s = wrapped_states + new_state_count_;
  internal_ids_.emplace(s, edited_states_.AddState());
  ++new_state_count_;
  return s;
}

// s is copied first, so the last arc is read from the edited state, which mirrors the wrapped one.
// *prev_arc is left untouched when s had no arc.
template <class A, class W, class M>
bool EditFstData<A, W, M>::AddArc(StateId s, const Arc& arc, const W* wrapped,
                                  Arc* prev_arc) {
  const StateId internal_id = GetEditableInternalId(s, wrapped);
  const size_t narcs = edited_states_.NumArcs(internal_id);
  if (narcs > 0) {
    ArcIterator<M> aiter(edited_states_, internal_id);
    aiter.Seek(narcs - 1);
    *prev_arc = aiter.Value();
  }
  edited_states_.AddArc(internal_id, arc);
  return narcs > 0;
}

// Deleting even one arc of an untouched wrapped state copies the whole state first.
template <class A, class W, class M>
void EditFstData<A, W, M>::DeleteArcs(StateId s, size_t n, const W* wrapped) {
  edited_states_.DeleteArcs(GetEditableInternalId(s, wrapped), n);
}

template <class A, class W, class M>
void EditFstData<A, W, M>::DeleteArcs(StateId s, const W* wrapped) {
  edited_states_.DeleteArcs(GetEditableInternalId(s, wrapped));
}

// States never copied are read straight from the wrapped FST, so iteration over them costs no
// copy.
template <class A, class W, class M>
void EditFstData<A, W, M>::InitArcIterator(StateId s, ArcIteratorData<A>* data,
                                           const W* wrapped) const {
  const StateId internal_id = InternalId(s);
  if (internal_id != kNoStateId) {
    VLOG(2) << "EditFstData::InitArcIterator: iterating on edited state " << s
            << " (internal state id: " << internal_id << ")";
    edited_states_.InitArcIterator(internal_id, data);
  } else {
    VLOG(3) << "EditFstData::InitArcIterator: iterating on state " << s
            << " of original fst";
    wrapped->InitArcIterator(s, data);
  }
}

// s is copied before its arcs can be changed. The iterator is made with new, and the caller takes
// it.
template <class A, class W, class M>
MutableArcIteratorBase<A>* EditFstData<A, W, M>::NewMutableArcIterator(
    StateId s, const W* wrapped, uint64_t* properties) {
  const StateId internal_id = GetEditableInternalId(s, wrapped);
  return new EditFstMutableArcIterator<A, M>(&edited_states_, internal_id,
                                             properties);
}

template <class A, class W, class M>
void EditFstData<A, W, M>::Write(std::ostream& strm,
                                 const FstWriteOptions& opts) const {
  FstWriteOptions edited_opts(opts);
  // The edited states are written with their own header, because Read leaves it to M::Read to find
  // that header in the stream.
  edited_opts.write_header = true;
  edited_states_.Write(strm, edited_opts);
  // Counts are written as int64 and the entries as raw StateId values, in the unordered maps'
  // iteration order.
  WriteRaw(strm, static_cast<int64_t>(internal_ids_.size()));
  for (const auto& entry : internal_ids_) {
    WriteRaw(strm, entry.first);
    WriteRaw(strm, entry.second);
  }
  WriteRaw(strm, static_cast<int64_t>(final_weight_edits_.size()));
  for (const auto& entry : final_weight_edits_) {
    WriteRaw(strm, entry.first);
    WriteWeight(strm, entry.second);
  }
  WriteRaw(strm, new_state_count_);
  if (!strm) {
    LOG(ERROR) << "EditFstData::Write: write failed: " << opts.source;
  }
}

template <class A, class W, class M>
EditFstData<A, W, M>* EditFstData<A, W, M>::Read(std::istream& strm,
                                                 const FstReadOptions& opts,
                                                 StateId wrapped_states,
                                                 StateId start) {
  FstReadOptions edited_opts(opts);
  edited_opts.header = nullptr;
  // The edited states' start state and next states are external ids, which
  // Valid checks against the whole edit FST.
  std::unique_ptr<M> edited_states(M::Read(strm, edited_opts, false));
  if (edited_states == nullptr) return nullptr;
  // Starts from the read edited states with empty maps; the maps and the new-state count are read
  // into it next.
  std::unique_ptr<EditFstData> data(new EditFstData(*edited_states));
  ReadType(strm, &data->internal_ids_);
  ReadPairs(strm, &data->final_weight_edits_,
            [](std::istream& in, Weight* weight) { ReadWeight(in, weight); });
  ReadRaw(strm, &data->new_state_count_);
  if (!strm) {
    LOG(ERROR) << "EditFst::Read: read failed: " << opts.source;
    return nullptr;
  }
  // A stream that read cleanly may still hold ids that do not fit this wrapped FST; Valid rejects
  // such data.
  if (!data->Valid(wrapped_states, start, opts.source)) return nullptr;
  return data.release();
}

template <class A, class W, class M>
bool EditFstData<A, W, M>::Valid(StateId wrapped_states, StateId start,
                                 const std::string& source) const {
  const char* problem = nullptr;
  // The sum is taken in int64 so that a huge new-state count cannot overflow StateId before it is
  // compared. Example: 10 wrapped states and 2 new ones give nstates 12.
  const int64_t nstates =
      static_cast<int64_t>(wrapped_states) + new_state_count_;
  const StateId nedited = edited_states_.NumStates();
  // Every internal id named once: the map is one-to-one onto the edited
  // states.
  std::vector<bool> named(static_cast<size_t>(nedited), false);
  if (new_state_count_ < 0 || nstates > std::numeric_limits<StateId>::max()) {
    problem = "bad number of new states";
  } else if (internal_ids_.size() != static_cast<size_t>(nedited) ||
             new_state_count_ > nedited) {
    problem = "id map does not match the edited states";
  } else if (start < kNoStateId || start >= nstates ||
             edited_states_.Start() < kNoStateId ||
             edited_states_.Start() >= nstates) {
    problem = "bad start state";
  }
  for (auto it = internal_ids_.begin();
       problem == nullptr && it != internal_ids_.end(); ++it) {
    if (it->first < 0 || it->first >= nstates || it->second < 0 ||
        it->second >= nedited || named[it->second]) {
      problem = "bad entry in the id map";
    } else {
      named[it->second] = true;
    }
  }
  // A new state exists only as an edited state.
  for (StateId s = wrapped_states; problem == nullptr && s < nstates; ++s) {
    if (InternalId(s) == kNoStateId) problem = "new state without data";
  }
  for (auto it = final_weight_edits_.begin();
       problem == nullptr && it != final_weight_edits_.end(); ++it) {
    // A changed final weight may only name a wrapped state that was never copied, matching the
    // rule SetFinal and GetEditableInternalId keep.
    if (it->first < 0 || it->first >= wrapped_states ||
        InternalId(it->first) != kNoStateId) {
      problem = "bad entry in the changed final weights";
    }
  }
  // Only the arcs of the edited states are checked here; the wrapped FST is read and checked by
  // its own Read.
  for (StateId t = 0; problem == nullptr && t < nedited; ++t) {
    for (ArcIterator<M> aiter(edited_states_, t); !aiter.Done(); aiter.Next()) {
      if (aiter.Value().nextstate >= nstates) {
        problem = "arc to a state outside the FST";
        break;
      }
    }
  }
  if (problem == nullptr) return true;
  LOG(ERROR) << "EditFst::Read: " << problem << ": " << source;
  return false;
}

template <class A, class W, class M>
EditFstImpl<A, W, M>::EditFstImpl()
    : wrapped_(new VectorFst<A>), data_(new Data) {
  this->SetType("edit");
  InheritPropertiesFromWrapped();
}

template <class A, class W, class M>
EditFstImpl<A, W, M>::EditFstImpl(const Fst<A>& fst) : data_(new Data) {
  // Copy(false) may share the implementation of fst. If fst is not a W, the unique_ptr discards
  // that copy and fst is expanded instead.
  std::unique_ptr<Fst<A>> copy(fst.Copy(false));
  const W* wrapped = dynamic_cast<const W*>(copy.get());
  if (wrapped != nullptr) {
    copy.release();
  } else {
    // A lazily computed FST is expanded once, here.
    wrapped = new VectorFst<A>(fst);
  }
  wrapped_ = wrapped;
  this->SetType("edit");
  constexpr uint64_t kMask = kCopyProperties | kStaticProperties;
  // The edited states take the wrapped FST's properties, so copied states start with a word that
  // matches the states they mirror.
  data_->MutableEditedStates()->SetProperties(
      wrapped_->Properties(kMask, false), kMask);
  InheritPropertiesFromWrapped();
}

template <class A, class W, class M>
EditFstImpl<A, W, M>::EditFstImpl(const EditFstImpl& impl)
    : FstImpl<A>(), wrapped_(impl.wrapped_->Copy(true)), data_(impl.data_) {
  data_->IncrRefCount();
  this->SetType("edit");
  this->SetProperties(impl.Properties());
  this->SetInputSymbols(impl.InputSymbols());
  this->SetOutputSymbols(impl.OutputSymbols());
}

template <class A, class W, class M>
EditFstImpl<A, W, M>::~EditFstImpl() {
  delete wrapped_;
  ReleaseData();
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::ReleaseData() {
  // The last implementation holding the data deletes it.
  if (data_->DecrRefCount() == 0) delete data_;
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::InheritPropertiesFromWrapped() {
  // kStaticProperties are added because the wrapped FST need not be mutable, while the edit FST
  // always is.
  this->SetProperties(wrapped_->Properties(kCopyProperties, false) |
                      kStaticProperties);
  this->SetInputSymbols(wrapped_->InputSymbols());
  this->SetOutputSymbols(wrapped_->OutputSymbols());
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::MutateCheck() {
  // The copy is made before the release, so the old data stays alive while it is being copied.
  // Every mutator calls this before it touches data_.
  if (data_->RefCount() > 1) {
    Data* copy = new Data(*data_);
    ReleaseData();
    data_ = copy;
  }
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::SetStart(StateId s) {
  MutateCheck();
  // The old start is read through Start(), which falls back to the wrapped start when none is set,
  // so the property update sees the start actually in effect.
  const StateId old_start = Start();
  data_->SetStart(s);
  this->SetProperties(
      SetStartProperties(this->Properties(), old_start, Start()));
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::SetFinal(StateId s, Weight weight) {
  MutateCheck();
  // The old weight is read before it changes, because it may live in the wrapped FST, the map, or
  // an edited state.
  const Weight old_weight = Final(s);
  data_->SetFinal(s, weight);
  this->SetProperties(
      SetFinalProperties(this->Properties(), old_weight, weight));
}

template <class A, class W, class M>
typename A::StateId EditFstImpl<A, W, M>::AddState() {
  MutateCheck();
  // Properties are narrowed before the state is added; the new state's id comes from the wrapped
  // state count plus the new states.
  this->SetProperties(this->Properties() & kAddStateProperties);
  return data_->AddState(wrapped_->NumStates());
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::AddArc(StateId s, const Arc& arc) {
  MutateCheck();
  Arc prev_arc;
  // The previous last arc lets AddArcProperties compare the new arc with its neighbour; a null
  // pointer is passed when s had no arc.
  const bool has_prev = data_->AddArc(s, arc, wrapped_, &prev_arc);
  this->SetProperties(AddArcProperties(this->Properties(), s, arc,
                                       has_prev ? &prev_arc : nullptr));
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::DeleteStates(const std::vector<StateId>& dstates) {
  (void)dstates;
  FSTERROR() << ": EditFstImpl::DeleteStates(const std::vector<StateId>&): "
             << " not implemented";
  // The error bit is set, so callers that test properties see the failure; no state is removed.
  this->SetProperties(kError, kError);
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::DeleteStates() {
  // Nothing of the old edits survives: fresh data instead of a copy that
  // would be emptied at once.
  ReleaseData();
  data_ = new Data;
  delete wrapped_;
  wrapped_ = new VectorFst<A>;
  // An empty FST keeps only the null properties and the static ones.
  this->SetProperties(kNullProperties | kStaticProperties);
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::DeleteArcs(StateId s, size_t n) {
  MutateCheck();
  data_->DeleteArcs(s, n, wrapped_);
  this->SetProperties(this->Properties() & kDeleteArcsProperties);
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::DeleteArcs(StateId s) {
  MutateCheck();
  data_->DeleteArcs(s, wrapped_);
  this->SetProperties(this->Properties() & kDeleteArcsProperties);
}

template <class A, class W, class M>
void EditFstImpl<A, W, M>::InitMutableArcIterator(
    StateId s, MutableArcIteratorData<A>* data) {
  MutateCheck();
  // The address of the properties word is given to the iterator, so arc changes made through it
  // update this word.
  data->base = data_->NewMutableArcIterator(s, wrapped_, &this->properties_);
}

template <class A, class W, class M>
bool EditFstImpl<A, W, M>::Write(std::ostream& strm,
                                 const FstWriteOptions& opts) const {
  // The header holds the edit FST's start and state count, not those of the wrapped FST.
  FstHeader hdr;
  hdr.SetStart(Start());
  hdr.SetNumStates(NumStates());
  FstWriteOptions header_opts(opts);
  // The edit FST's own symbol tables are not stored: the wrapped FST stores
  // its own.
  header_opts.write_input_symbols = false;
  header_opts.write_output_symbols = false;
  this->WriteHeader(strm, header_opts, kFileVersion, &hdr);
  FstWriteOptions wrapped_opts(opts);
  wrapped_opts.write_header = true;
  // A wrapped FST without a file form fails without failing the stream.
  const bool wrapped_written = wrapped_->Write(strm, wrapped_opts);
  data_->Write(strm, opts);
  strm.flush();
  // Both the stream state and the wrapped FST's result are tested, because either can fail alone.
  if (!strm || !wrapped_written) {
    LOG(ERROR) << "EditFst::Write: write failed: " << opts.source;
    return false;
  }
  return true;
}

template <class A, class W, class M>
EditFstImpl<A, W, M>* EditFstImpl<A, W, M>::Read(std::istream& strm,
                                                 const FstReadOptions& opts) {
  // The implementation starts empty; its wrapped FST and data are replaced below once they have
  // been read.
  std::unique_ptr<EditFstImpl> impl(new EditFstImpl);
  FstHeader hdr;
  if (!impl->ReadHeader(strm, opts, kFileVersion, &hdr)) return nullptr;
  // The header's start is checked to fit StateId before it is narrowed.
  if (hdr.Start() < kNoStateId ||
      hdr.Start() > std::numeric_limits<StateId>::max()) {
    LOG(ERROR) << "EditFst::Read: bad start state: " << opts.source;
    return nullptr;
  }
  impl->SetStart(static_cast<StateId>(hdr.Start()));
  int& depth = EditFstReadDepth();
  if (depth >= kMaxEditFstReadDepth) {
    LOG(ERROR) << "EditFst::Read: edit FSTs nested more than "
               << kMaxEditFstReadDepth << " deep: " << opts.source;
    return nullptr;
  }
  FstReadOptions inner_opts(opts);
  inner_opts.header = nullptr;
  // The depth is raised only around the nested read, so each edit FST nested in the wrapped FST
  // counts one level.
  ++depth;
  std::unique_ptr<Fst<A>> read(Fst<A>::Read(strm, inner_opts));
  --depth;
  if (read == nullptr) return nullptr;
  // The wrapped FST must already be a W; one of another type is refused, not expanded.
  const W* wrapped = dynamic_cast<const W*>(read.get());
  if (wrapped == nullptr) {
    LOG(ERROR) << "EditFst::Read: wrapped FST of type " << read->Type()
               << " is not expanded: " << opts.source;
    return nullptr;
  }
  read.release();
  // This deletes the empty vector FST made by the default constructor.
  delete impl->wrapped_;
  impl->wrapped_ = wrapped;
  // The data is checked against the wrapped FST's state count and the header's start.
  Data* data = Data::Read(strm, opts, wrapped->NumStates(),
                          static_cast<StateId>(hdr.Start()));
  if (data == nullptr) return nullptr;
  // This drops the empty data made by the default constructor.
  impl->ReleaseData();
  impl->data_ = data;
  return impl.release();
}

}  // namespace internal

template <class A, class W, class M>
EditFst<A, W, M>::EditFst(const EditFst& fst, bool safe) : Base(fst) {
  // Base(fst) already shares fst's implementation. A safe copy replaces it with a copy of the
  // implementation that shares only the edit data.
  if (safe) this->SetImpl(new Impl(*fst.GetImpl()));
}

template <class A, class W, class M>
EditFst<A, W, M>& EditFst<A, W, M>::operator=(const Fst<A>& fst) {
  // Assigning an object to itself would otherwise drop the implementation the new one is built
  // from.
  if (static_cast<const Fst<A>*>(this) != &fst) this->SetImpl(new Impl(fst));
  return *this;
}

template <class A, class W, class M>
void EditFst<A, W, M>::InitMutableArcIterator(StateId s,
                                              MutableArcIteratorData<A>* data) {
  // The handle's own check runs first, so an implementation shared by handles is not changed
  // through this one; the implementation then checks its data.
  this->MutateCheck();
  this->GetMutableImpl()->InitMutableArcIterator(s, data);
}

template <class A, class W, class M>
EditFst<A, W, M>* EditFst<A, W, M>::Read(std::istream& strm,
                                         const FstReadOptions& opts) {
  Impl* impl = Impl::Read(strm, opts);
  // The handle takes ownership of the implementation Read made.
  return impl != nullptr ? new EditFst(impl) : nullptr;
}

template <class A, class W, class M>
bool EditFst<A, W, M>::Write(std::ostream& strm,
                             const FstWriteOptions& opts) const {
  return this->GetImpl()->Write(strm, opts);
}

template <class A, class W, class M>
bool EditFst<A, W, M>::Write(const std::string& filename) const {
  return this->WriteFile(filename);
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_EDIT_FST_INL_H_
