// The general mutable FST: states in a vector indexed by state id, each with
// its final weight, its epsilon counts and its arcs in insertion order.
//
//   VectorFst<StdArc> fst;
//   StdArc::StateId s = fst.AddState();
//   fst.SetStart(s);
//   fst.AddArc(s, StdArc(1, 2, 0.5, fst.AddState()));
//
// Copies share the implementation; the first mutation through a handle whose
// implementation is shared gives it a private copy. Every mutation updates
// the property word in constant time (apart from the deletions' own work).

#ifndef NLP_FST_LIB_VECTOR_FST_H_
#define NLP_FST_LIB_VECTOR_FST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/mutable_fst.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

template <class A, class S>
class VectorFst;

// One state of a vector FST.
template <class A>
class VectorState {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  VectorState() : final_weight_(Weight::Zero()) {}

  Weight Final() const { return final_weight_; }
  size_t NumInputEpsilons() const { return num_input_epsilons_; }
  size_t NumOutputEpsilons() const { return num_output_epsilons_; }
  size_t NumArcs() const { return arcs_.size(); }
  const A& GetArc(size_t n) const { return arcs_[n]; }
  // The arcs, or null when there are none.
  const A* Arcs() const { return arcs_.empty() ? nullptr : arcs_.data(); }

  void SetFinal(Weight weight) { final_weight_ = weight; }
  void ReserveArcs(size_t n) { arcs_.reserve(n); }

  // Appends arc, counting its epsilons.
  void AddArc(const A& arc) {
    CountArc(arc, 1);
    arcs_.push_back(arc);
  }

  // Removes the last n arcs, from the end backwards.
  void DeleteArcs(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      CountArc(arcs_.back(), -1);
      arcs_.pop_back();
    }
  }

  void DeleteArcs() {
    num_input_epsilons_ = 0;
    num_output_epsilons_ = 0;
    arcs_.clear();
  }

  // Adds delta (1 or -1) to the epsilon counts of arc's sides.
  void CountArc(const A& arc, int delta) {
    if (arc.ilabel == 0) num_input_epsilons_ += delta;
    if (arc.olabel == 0) num_output_epsilons_ += delta;
  }

  // Direct access for the implementation and the mutable arc iterator, which
  // keep the epsilon counts right through CountArc.
  std::vector<A>* MutableArcs() { return &arcs_; }

 private:
  Weight final_weight_;
  uint32_t num_input_epsilons_ = 0;
  uint32_t num_output_epsilons_ = 0;
  std::vector<A> arcs_;
};

// The states and start state of a vector FST; changes the data only, never
// the property word.
template <class S>
class VectorFstBaseImpl : public FstImpl<typename S::Arc> {
 public:
  using State = S;
  using Arc = typename S::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  VectorFstBaseImpl() = default;
  ~VectorFstBaseImpl() override;

  StateId Start() const { return start_; }
  Weight Final(StateId s) const { return states_[s]->Final(); }
  StateId NumStates() const { return static_cast<StateId>(states_.size()); }
  size_t NumArcs(StateId s) const { return states_[s]->NumArcs(); }
  size_t NumInputEpsilons(StateId s) const {
    return states_[s]->NumInputEpsilons();
  }
  size_t NumOutputEpsilons(StateId s) const {
    return states_[s]->NumOutputEpsilons();
  }

  const State* GetState(StateId s) const { return states_[s]; }
  State* GetState(StateId s) { return states_[s]; }

  void SetStart(StateId s) { start_ = s; }
  void SetFinal(StateId s, Weight weight) { states_[s]->SetFinal(weight); }

  StateId AddState() {
    states_.push_back(new State);
    return static_cast<StateId>(states_.size()) - 1;
  }

  void AddArc(StateId s, const Arc& arc) { states_[s]->AddArc(arc); }

  // Deletes the listed states (any order, repeats allowed) and every arc into
  // them; the rest keep their relative order and are renumbered densely.
  void DeleteStates(const std::vector<StateId>& dstates);
  // Deletes every state; there is no start state afterwards.
  void DeleteStates();

  void DeleteArcs(StateId s, size_t n) { states_[s]->DeleteArcs(n); }
  void DeleteArcs(StateId s) { states_[s]->DeleteArcs(); }

  void ReserveStates(StateId n) { states_.reserve(n); }
  void ReserveArcs(StateId s, size_t n) { states_[s]->ReserveArcs(n); }

  void InitStateIterator(StateIteratorData<Arc>* data) const {
    data->base = nullptr;
    data->nstates = NumStates();
  }

  void InitArcIterator(StateId s, ArcIteratorData<Arc>* data) const {
    const State* state = states_[s];
    data->base = nullptr;
    data->arcs = state->Arcs();
    data->narcs = state->NumArcs();
    data->ref_count = nullptr;
  }

 private:
  std::vector<State*> states_;
  StateId start_ = kNoStateId;
};

// The implementation of VectorFst: the base's operations, each followed by
// its update of the property word.
template <class S>
class VectorFstImpl : public VectorFstBaseImpl<S> {
 public:
  using Base = VectorFstBaseImpl<S>;
  using State = S;
  using Arc = typename S::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  // The binary properties every vector FST has.
  static constexpr uint64_t kStaticProperties = kExpanded | kMutable;
  // Files are written with version 2 and read from version 1 on.
  static constexpr int kMinFileVersion = 1;

  // An empty FST: no states, no start state, the properties of an empty FST.
  VectorFstImpl();
  // A deep copy of any FST: symbol tables, start state, final weights, arcs
  // in order (epsilon counts recounted) and every property bit it knows.
  explicit VectorFstImpl(const Fst<Arc>& fst);

  void SetStart(StateId s);
  void SetFinal(StateId s, Weight weight);
  StateId AddState();
  void AddArc(StateId s, const Arc& arc);
  void DeleteStates(const std::vector<StateId>& dstates);
  void DeleteStates();
  void DeleteArcs(StateId s, size_t n);
  void DeleteArcs(StateId s);

  // The word that the mutable arc iterator keeps up to date.
  uint64_t* MutablePropertiesWord() { return &this->properties_; }

  // Reads the body after the header (vector_fst_io-inl.h); a new
  // implementation owned by the caller, or null after an ERROR line. The
  // start state and the arcs' next states must be states of this FST, or,
  // with own_state_ids off, any state ids: the states of another FST, which
  // the caller checks (the edited states of an edit FST).
  static VectorFstImpl* Read(std::istream& strm, const FstReadOptions& opts,
                             bool own_state_ids = true);
};

template <class A, class S = VectorState<A>>
class VectorFst : public ImplToMutableFst<VectorFstImpl<S>, MutableFst<A>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using State = S;
  using Impl = VectorFstImpl<S>;

  VectorFst() : Base(new Impl) {}
  // A deep copy of any FST of the arc type.
  explicit VectorFst(const Fst<A>& fst) : Base(new Impl(fst)) {}
  // Shares fst's implementation; the safe flag makes no difference.
  VectorFst(const VectorFst& fst, bool safe = false) : Base(fst) { (void)safe; }

  VectorFst* Copy(bool safe = false) const override {
    return new VectorFst(*this, safe);
  }

  // Replaces the content by a deep copy of fst (nothing happens when fst is
  // this very object).
  VectorFst& operator=(const Fst<A>& fst) override;
  VectorFst& operator=(const VectorFst& fst) {
    return operator=(static_cast<const Fst<A>&>(fst));
  }

  void InitStateIterator(StateIteratorData<A>* data) const override {
    this->GetImpl()->InitStateIterator(data);
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetImpl()->InitArcIterator(s, data);
  }

  // The file form (vector_fst_io-inl.h). Read returns a new FST owned by
  // the caller, or null after an ERROR line. For own_state_ids, see
  // VectorFstImpl::Read.
  static VectorFst* Read(std::istream& strm, const FstReadOptions& opts,
                         bool own_state_ids = true);
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const override;
  bool Write(const std::string& filename) const override;
  // Writes any FST of the arc type in the vector form.
  template <class F>
  static bool WriteFst(const F& fst, std::ostream& strm,
                       const FstWriteOptions& opts);

  void ReserveStates(StateId n) override;
  void ReserveArcs(StateId s, size_t n) override;
  void InitMutableArcIterator(StateId s,
                              MutableArcIteratorData<A>* data) override;

 private:
  using Base = ImplToMutableFst<Impl, MutableFst<A>>;
  friend class MutableArcIterator<VectorFst>;

  explicit VectorFst(Impl* impl) : Base(impl) {}
};

// Walks and edits the arcs of one state of a vector FST in place. Creating
// it makes the FST's implementation private; it stays valid while that
// implementation is neither shared anew nor changed at the same state by
// other operations. SetValue keeps the epsilon counts and the property word
// up to date.
template <class A, class S>
class MutableArcIterator<VectorFst<A, S>> : public MutableArcIteratorBase<A> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  MutableArcIterator(VectorFst<A, S>* fst, StateId s);

  MutableArcIterator(const MutableArcIterator&) = delete;
  MutableArcIterator& operator=(const MutableArcIterator&) = delete;

  bool Done() const { return position_ >= state_->NumArcs(); }
  const A& Value() const { return state_->GetArc(position_); }
  void Next() { ++position_; }
  size_t Position() const { return position_; }
  void Reset() { position_ = 0; }
  void Seek(size_t a) { position_ = a; }
  void SetValue(const A& arc);
  uint32_t Flags() const { return kArcFlagsValue; }
  void SetFlags(uint32_t flags, uint32_t mask) {
    (void)flags;
    (void)mask;
  }

 private:
  bool Done_() const override { return Done(); }
  const A& Value_() const override { return Value(); }
  void Next_() override { Next(); }
  size_t Position_() const override { return Position(); }
  void Reset_() override { Reset(); }
  void Seek_(size_t a) override { Seek(a); }
  void SetValue_(const A& arc) override { SetValue(arc); }
  uint32_t Flags_() const override { return Flags(); }
  void SetFlags_(uint32_t flags, uint32_t mask) override {
    SetFlags(flags, mask);
  }

  S* state_;
  uint64_t* properties_;
  size_t position_ = 0;
};

using StdVectorFst = VectorFst<StdArc>;

// Instantiated once, in vector_fst.cc.
#define NLP_FST_VECTOR_FST_INSTANCES(PREFIX, A)                          \
  PREFIX template class VectorFstBaseImpl<VectorState<A>>;               \
  PREFIX template class VectorFstImpl<VectorState<A>>;                   \
  PREFIX template class ImplToFst<VectorFstImpl<VectorState<A>>,         \
                                  MutableFst<A>>;                        \
  PREFIX template class ImplToExpandedFst<VectorFstImpl<VectorState<A>>, \
                                          MutableFst<A>>;                \
  PREFIX template class ImplToMutableFst<VectorFstImpl<VectorState<A>>,  \
                                         MutableFst<A>>;                 \
  PREFIX template class VectorFst<A>;                                    \
  PREFIX template class MutableArcIterator<VectorFst<A>>;
NLP_FST_VECTOR_FST_INSTANCES(extern, StdArc)
NLP_FST_VECTOR_FST_INSTANCES(extern, LogArc)
NLP_FST_VECTOR_FST_INSTANCES(extern, Log64Arc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_VECTOR_FST_H_
