// FSTs that can be edited, and the copy-on-write layer over shared
// implementations.

#ifndef NLP_FST_LIB_MUTABLE_FST_H_
#define NLP_FST_LIB_MUTABLE_FST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nlp/fst/lib/expanded_fst.h"

namespace nlp_fst {

// An expanded FST that can be edited. Every mutation keeps the stored
// property bits up to date.
template <class A>
class MutableFst : public ExpandedFst<A> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  // Replaces the whole content by a copy of fst.
  virtual MutableFst& operator=(const Fst<A>& fst) = 0;

  virtual void SetStart(StateId s) = 0;
  virtual void SetFinal(StateId s, Weight weight) = 0;
  // Sets the bits under mask to those of props.
  virtual void SetProperties(uint64_t props, uint64_t mask) = 0;
  // Appends a new state and returns its id.
  virtual StateId AddState() = 0;
  // Appends an arc to the arcs of s.
  virtual void AddArc(StateId s, const A& arc) = 0;
  // Deletes the listed states and every arc into them, renumbering the rest
  // densely in their old order.
  virtual void DeleteStates(const std::vector<StateId>& dstates) = 0;
  // Deletes every state; the symbol tables stay.
  virtual void DeleteStates() = 0;
  // Deletes the last n arcs of s.
  virtual void DeleteArcs(StateId s, size_t n) = 0;
  // Deletes every arc of s.
  virtual void DeleteArcs(StateId s) = 0;

  // Capacity hints; the defaults do nothing.
  virtual void ReserveStates(StateId n) { (void)n; }
  virtual void ReserveArcs(StateId s, size_t n) {
    (void)s;
    (void)n;
  }

  // The tables, for editing in place.
  virtual SymbolTable* MutableInputSymbols() = 0;
  virtual SymbolTable* MutableOutputSymbols() = 0;
  // Hold a copy of the table, or none.
  virtual void SetInputSymbols(const SymbolTable* isyms) = 0;
  virtual void SetOutputSymbols(const SymbolTable* osyms) = 0;

  // Fills data with a new mutable arc iterator on s, owned by the caller.
  virtual void InitMutableArcIterator(StateId s,
                                      MutableArcIteratorData<A>* data) = 0;

  MutableFst* Copy(bool safe = false) const override = 0;

  // Assigning one mutable FST to another is the same whole-content
  // assignment.
  MutableFst& operator=(const MutableFst& fst) {
    return operator=(static_cast<const Fst<A>&>(fst));
  }

 protected:
  MutableFst() = default;
  MutableFst(const MutableFst&) = default;
};

// Walks and edits the arcs of one state of a mutable FST through the
// iterator object that the FST hands out. (Vector FSTs have a direct
// specialization.)
template <class F>
class MutableArcIterator {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;

  MutableArcIterator(F* fst, StateId s) {
    fst->InitMutableArcIterator(s, &data_);
  }
  ~MutableArcIterator() { delete data_.base; }

  MutableArcIterator(const MutableArcIterator&) = delete;
  MutableArcIterator& operator=(const MutableArcIterator&) = delete;

  bool Done() const { return data_.base->Done(); }
  const Arc& Value() const { return data_.base->Value(); }
  void Next() { data_.base->Next(); }
  size_t Position() const { return data_.base->Position(); }
  void Reset() { data_.base->Reset(); }
  void Seek(size_t a) { data_.base->Seek(a); }
  void SetValue(const Arc& arc) { data_.base->SetValue(arc); }
  uint32_t Flags() const { return data_.base->Flags(); }
  void SetFlags(uint32_t flags, uint32_t mask) {
    data_.base->SetFlags(flags, mask);
  }

 private:
  MutableArcIteratorData<Arc> data_;
};

// ImplToExpandedFst with editing. Every mutation first makes a shared
// implementation private (MutateCheck), then calls the implementation's
// operation of the same name.
template <class I, class F = MutableFst<typename I::Arc>>
class ImplToMutableFst : public ImplToExpandedFst<I, F> {
 public:
  using Arc = typename I::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  void SetStart(StateId s) override {
    MutateCheck();
    this->GetMutableImpl()->SetStart(s);
  }

  void SetFinal(StateId s, Weight weight) override {
    MutateCheck();
    this->GetMutableImpl()->SetFinal(s, weight);
  }

  // Only a change of the "error" bit makes a private copy; other bits change
  // on the shared implementation, for every handle that shares it.
  void SetProperties(uint64_t props, uint64_t mask) override {
    const uint64_t error_mask = mask & kError;
    if (this->GetImpl()->Properties(error_mask) != (props & error_mask)) {
      MutateCheck();
    }
    this->GetMutableImpl()->SetProperties(props, mask);
  }

  StateId AddState() override {
    MutateCheck();
    return this->GetMutableImpl()->AddState();
  }

  void AddArc(StateId s, const Arc& arc) override {
    MutateCheck();
    this->GetMutableImpl()->AddArc(s, arc);
  }

  void DeleteStates(const std::vector<StateId>& dstates) override {
    MutateCheck();
    this->GetMutableImpl()->DeleteStates(dstates);
  }

  void DeleteStates() override {
    MutateCheck();
    this->GetMutableImpl()->DeleteStates();
  }

  void DeleteArcs(StateId s, size_t n) override {
    MutateCheck();
    this->GetMutableImpl()->DeleteArcs(s, n);
  }

  void DeleteArcs(StateId s) override {
    MutateCheck();
    this->GetMutableImpl()->DeleteArcs(s);
  }

  const SymbolTable* InputSymbols() const override {
    return this->GetImpl()->InputSymbols();
  }
  const SymbolTable* OutputSymbols() const override {
    return this->GetImpl()->OutputSymbols();
  }

  SymbolTable* MutableInputSymbols() override {
    MutateCheck();
    return this->GetMutableImpl()->InputSymbols();
  }
  SymbolTable* MutableOutputSymbols() override {
    MutateCheck();
    return this->GetMutableImpl()->OutputSymbols();
  }

  void SetInputSymbols(const SymbolTable* isyms) override {
    MutateCheck();
    this->GetMutableImpl()->SetInputSymbols(isyms);
  }
  void SetOutputSymbols(const SymbolTable* osyms) override {
    MutateCheck();
    this->GetMutableImpl()->SetOutputSymbols(osyms);
  }

 protected:
  explicit ImplToMutableFst(I* impl) : ImplToExpandedFst<I, F>(impl) {}
  ImplToMutableFst(const ImplToMutableFst& fst)
      : ImplToExpandedFst<I, F>(fst) {}
  ImplToMutableFst& operator=(const ImplToMutableFst& fst) {
    ImplToExpandedFst<I, F>::operator=(fst);
    return *this;
  }

  // Copy-on-write: while other handles share the implementation, this handle
  // takes a private deep copy of it (built from this FST through the Fst
  // interface); the others keep the old one and see none of the coming
  // changes.
  void MutateCheck() {
    if (this->GetImpl()->RefCount() != 1) {
      this->SetImpl(new I(static_cast<const Fst<Arc>&>(*this)));
    }
  }
};

// Instantiated once, in fst.cc.
extern template class MutableFst<StdArc>;
extern template class MutableFst<LogArc>;
extern template class MutableFst<Log64Arc>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_MUTABLE_FST_H_
