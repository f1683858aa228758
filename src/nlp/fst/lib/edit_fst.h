// Edit FSTs: a mutable view of a read-only expanded FST (the wrapped FST)
// together with changes to it, without copying the wrapped FST.
//
//   EditFst<StdArc> edit(const_fst);    // Shares const_fst's states.
//   edit.AddArc(3, StdArc(1, 1, 0.5F, edit.AddState()));
//
// State ids below the wrapped FST's state count W name wrapped states; new
// states get W, W + 1, ... A wrapped state is copied into a private vector
// FST (the edited states) on its first change of arcs; a changed final
// weight alone goes into a small map and copies nothing. Every state never
// changed is read straight through from the wrapped FST.
//
// Two levels of copy-on-write: handles share the implementation, and safe
// copies of the implementation share the edit data. A handle whose
// implementation is shared makes itself a new implementation that wraps a
// copy of the old edit FST (so edit FSTs nest). The file form is the header,
// the wrapped FST in its own form, the edited states as a vector FST, the id
// map, the changed final weights and the number of new states
// (edit_fst-inl.h).

#ifndef NLP_FST_LIB_EDIT_FST_H_
#define NLP_FST_LIB_EDIT_FST_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/vector_fst.h"

namespace nlp_fst {
namespace internal {

// The changes of an edit FST, shared by reference count between safe copies
// of its implementation. State ids given here are external ids; the edited
// states have internal ids of their own, which the id map translates to.
template <class A, class WrappedFstT = ExpandedFst<A>,
          class MutableFstT = VectorFst<A>>
class EditFstData {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  EditFstData() = default;
  // No edits yet; the edited states share the implementation of the ones
  // given.
  explicit EditFstData(const MutableFstT& edited_states)
      : edited_states_(edited_states) {}
  // A private copy; the edited states share their implementation until
  // either side changes them.
  EditFstData(const EditFstData& other);
  EditFstData& operator=(const EditFstData&) = delete;

  // The start state set on the edit FST, or kNoStateId.
  StateId Start() const { return edited_states_.Start(); }
  Weight Final(StateId s, const WrappedFstT* wrapped) const;
  size_t NumArcs(StateId s, const WrappedFstT* wrapped) const {
    return ReadState(s, wrapped,
                     [](const auto& fst, StateId t) { return fst.NumArcs(t); });
  }
  size_t NumInputEpsilons(StateId s, const WrappedFstT* wrapped) const {
    return ReadState(s, wrapped, [](const auto& fst, StateId t) {
      return fst.NumInputEpsilons(t);
    });
  }
  size_t NumOutputEpsilons(StateId s, const WrappedFstT* wrapped) const {
    return ReadState(s, wrapped, [](const auto& fst, StateId t) {
      return fst.NumOutputEpsilons(t);
    });
  }
  StateId NumNewStates() const { return new_state_count_; }

  void SetStart(StateId s) { edited_states_.SetStart(s); }
  // The old weight is read by the caller. An untouched wrapped state is not
  // copied: the weight goes into the map of changed final weights.
  void SetFinal(StateId s, Weight weight);
  // A new state with the external id wrapped_states + new-state count.
  StateId AddState(StateId wrapped_states);
  // Appends arc to s and returns the arc that was last at s before, in
  // *prev_arc, with true, or false when s had no arc.
  bool AddArc(StateId s, const Arc& arc, const WrappedFstT* wrapped,
              Arc* prev_arc);
  void DeleteArcs(StateId s, size_t n, const WrappedFstT* wrapped);
  void DeleteArcs(StateId s, const WrappedFstT* wrapped);

  void InitArcIterator(StateId s, ArcIteratorData<A>* data,
                       const WrappedFstT* wrapped) const;
  // A new mutable arc iterator on s (copied first when untouched) that keeps
  // both the edited states' word and *properties up to date.
  MutableArcIteratorBase<A>* NewMutableArcIterator(StateId s,
                                                   const WrappedFstT* wrapped,
                                                   uint64_t* properties);

  // Items 3 to 6 of the file form; the stream is tested by the caller.
  void Write(std::ostream& strm, const FstWriteOptions& opts) const;
  // Reads what Write writes; null after an ERROR line. The ids are checked
  // against the wrapped FST's state count and the edit FST's start state.
  static EditFstData* Read(std::istream& strm, const FstReadOptions& opts,
                           StateId wrapped_states, StateId start);

  int RefCount() const { return ref_count_; }
  int IncrRefCount() { return ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

  // The internal id of s, or kNoStateId when s has never been copied.
  StateId InternalId(StateId s) const {
    const auto it = internal_ids_.find(s);
    return it == internal_ids_.end() ? kNoStateId : it->second;
  }

  // The private store, for tests and the edit FST's constructor.
  MutableFstT* MutableEditedStates() { return &edited_states_; }
  const MutableFstT& EditedStates() const { return edited_states_; }
  const std::unordered_map<StateId, Weight>& FinalWeightEdits() const {
    return final_weight_edits_;
  }

 private:
  // read(edited states, internal id) for an edited or new state s, else
  // read(wrapped FST, s).
  template <class Read>
  auto ReadState(StateId s, const WrappedFstT* wrapped, Read read) const {
    const StateId internal_id = InternalId(s);
    return internal_id == kNoStateId ? read(*wrapped, s)
                                     : read(edited_states_, internal_id);
  }
  // The internal id of s, copying the wrapped state s (arcs and final
  // weight) on first use.
  StateId GetEditableInternalId(StateId s, const WrappedFstT* wrapped);
  // The read data fits an edit FST over `wrapped_states` wrapped states.
  bool Valid(StateId wrapped_states, StateId start,
             const std::string& source) const;

  MutableFstT edited_states_;
  std::unordered_map<StateId, StateId> internal_ids_;
  std::unordered_map<StateId, Weight> final_weight_edits_;
  StateId new_state_count_ = 0;
  int ref_count_ = 1;
};

// The implementation of EditFst: the wrapped FST, which it owns, and the
// shared edit data.
template <class A, class WrappedFstT = ExpandedFst<A>,
          class MutableFstT = VectorFst<A>>
class EditFstImpl : public FstImpl<A> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Data = EditFstData<A, WrappedFstT, MutableFstT>;

  // The binary properties every edit FST has.
  static constexpr uint64_t kStaticProperties = kExpanded | kMutable;
  static constexpr int kFileVersion = 2;

  // An empty FST: it wraps an empty vector FST and has no edits.
  EditFstImpl();
  // A view of a copy of fst, with no edits. An fst that is not an
  // ExpandedFst is copied into a vector FST, which is then wrapped.
  explicit EditFstImpl(const Fst<A>& fst);
  // The safe copy: a safe copy of the wrapped FST, the same properties and
  // symbol tables, and the edit data shared.
  EditFstImpl(const EditFstImpl& impl);
  ~EditFstImpl() override;

  EditFstImpl& operator=(const EditFstImpl&) = delete;

  StateId Start() const {
    const StateId start = data_->Start();
    return start == kNoStateId ? wrapped_->Start() : start;
  }
  Weight Final(StateId s) const { return data_->Final(s, wrapped_); }
  size_t NumArcs(StateId s) const { return data_->NumArcs(s, wrapped_); }
  size_t NumInputEpsilons(StateId s) const {
    return data_->NumInputEpsilons(s, wrapped_);
  }
  size_t NumOutputEpsilons(StateId s) const {
    return data_->NumOutputEpsilons(s, wrapped_);
  }
  StateId NumStates() const {
    return wrapped_->NumStates() + data_->NumNewStates();
  }

  void SetStart(StateId s);
  void SetFinal(StateId s, Weight weight);
  StateId AddState();
  void AddArc(StateId s, const Arc& arc);
  // Not supported: an error of the FST library; nothing is deleted.
  void DeleteStates(const std::vector<StateId>& dstates);
  // Deletes every state, the wrapped ones included: the FST is empty again.
  void DeleteStates();
  void DeleteArcs(StateId s, size_t n);
  void DeleteArcs(StateId s);

  void InitStateIterator(StateIteratorData<A>* data) const {
    data->base = nullptr;
    data->nstates = NumStates();
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const {
    data_->InitArcIterator(s, data, wrapped_);
  }
  void InitMutableArcIterator(StateId s, MutableArcIteratorData<A>* data);

  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;
  // A new implementation owned by the caller, or null after an ERROR line.
  static EditFstImpl* Read(std::istream& strm, const FstReadOptions& opts);

  const WrappedFstT& Wrapped() const { return *wrapped_; }
  const Data& GetData() const { return *data_; }

 private:
  // Properties and symbol tables from the wrapped FST.
  void InheritPropertiesFromWrapped();
  // Gives this implementation private edit data.
  void MutateCheck();
  // Drops this implementation's reference on the edit data.
  void ReleaseData();

  const WrappedFstT* wrapped_;
  Data* data_;
};

}  // namespace internal

// The edit FST handle over a shared EditFstImpl.
template <class A, class WrappedFstT = ExpandedFst<A>,
          class MutableFstT = VectorFst<A>>
class EditFst
    : public ImplToMutableFst<
          internal::EditFstImpl<A, WrappedFstT, MutableFstT>, MutableFst<A>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Impl = internal::EditFstImpl<A, WrappedFstT, MutableFstT>;

  EditFst() : Base(new Impl) {}
  // A view of a copy of fst, with no edits.
  explicit EditFst(const Fst<A>& fst) : Base(new Impl(fst)) {}
  // Shares fst's implementation; a safe copy shares only its edit data.
  EditFst(const EditFst& fst, bool safe = false);

  EditFst* Copy(bool safe = false) const override {
    return new EditFst(*this, safe);
  }

  // Replaces the content by a view of a copy of fst (nothing happens when
  // fst is this very object).
  EditFst& operator=(const Fst<A>& fst) override;
  EditFst& operator=(const EditFst& fst) {
    return operator=(static_cast<const Fst<A>&>(fst));
  }

  // The file form (edit_fst-inl.h). Read returns a new FST owned by the
  // caller, or null after an ERROR line.
  static EditFst* Read(std::istream& strm, const FstReadOptions& opts);
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const override;
  bool Write(const std::string& filename) const override;

  void InitStateIterator(StateIteratorData<A>* data) const override {
    this->GetImpl()->InitStateIterator(data);
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetImpl()->InitArcIterator(s, data);
  }
  void InitMutableArcIterator(StateId s,
                              MutableArcIteratorData<A>* data) override;

  // The implementation, for tests.
  const Impl* GetImplForTesting() const { return this->GetImpl(); }

 private:
  using Base = ImplToMutableFst<Impl, MutableFst<A>>;

  explicit EditFst(Impl* impl) : Base(impl) {}
};

using StdEditFst = EditFst<StdArc>;

// Instantiated once, in edit_fst.cc.
#define NLP_FST_EDIT_FST_INSTANCES(PREFIX, A)                                 \
  PREFIX template class internal::EditFstData<A, ExpandedFst<A>,              \
                                              VectorFst<A>>;                  \
  PREFIX template class internal::EditFstImpl<A, ExpandedFst<A>,              \
                                              VectorFst<A>>;                  \
  PREFIX template class ImplToFst<                                            \
      internal::EditFstImpl<A, ExpandedFst<A>, VectorFst<A>>, MutableFst<A>>; \
  PREFIX template class ImplToExpandedFst<                                    \
      internal::EditFstImpl<A, ExpandedFst<A>, VectorFst<A>>, MutableFst<A>>; \
  PREFIX template class ImplToMutableFst<                                     \
      internal::EditFstImpl<A, ExpandedFst<A>, VectorFst<A>>, MutableFst<A>>; \
  PREFIX template class EditFst<A, ExpandedFst<A>, VectorFst<A>>;
NLP_FST_EDIT_FST_INSTANCES(extern, StdArc)
NLP_FST_EDIT_FST_INSTANCES(extern, LogArc)
NLP_FST_EDIT_FST_INSTANCES(extern, Log64Arc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_EDIT_FST_H_
