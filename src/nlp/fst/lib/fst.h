// The read-only FST interface, the iterators through which algorithms walk
// states and arcs, and the implementation layer shared by FST handles.
//
// A concrete FST class is a small handle on an implementation object
// (FstImpl) that several handles share by a plain reference count. ImplToFst
// forwards the read-only interface to the implementation; ImplToExpandedFst
// (expanded_fst.h) and ImplToMutableFst (mutable_fst.h) add the state count
// and editing, the latter with copy-on-write.
//
// Nothing here locks: handles sharing an implementation, and iterators on
// them, are used by one thread at a time.

#ifndef NLP_FST_LIB_FST_H_
#define NLP_FST_LIB_FST_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/fst_error.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/symbol_table.h"

namespace nlp_fst {

class FstHeader;
struct FstReadOptions;
struct FstWriteOptions;
template <class A>
class MatcherBase;

// Arc iterator flags: which fields of Value() must be valid, and whether the
// iterator may fill the FST's cache.
constexpr uint32_t kArcFlagILabel = 0x01;
constexpr uint32_t kArcFlagOLabel = 0x02;
constexpr uint32_t kArcFlagWeight = 0x04;
constexpr uint32_t kArcFlagNextState = 0x08;
constexpr uint32_t kArcFlagsValue = 0x0f;
constexpr uint32_t kArcFlagNoCache = 0x10;

// An iterator object over states, for FSTs whose states are not simply
// 0 to n-1 known in advance.
template <class A>
class StateIteratorBase {
 public:
  using StateId = typename A::StateId;

  virtual ~StateIteratorBase() {}

  bool Done() const { return Done_(); }
  StateId Value() const { return Value_(); }
  void Next() { Next_(); }
  void Reset() { Reset_(); }

 private:
  virtual bool Done_() const = 0;
  virtual StateId Value_() const = 0;
  virtual void Next_() = 0;
  virtual void Reset_() = 0;
};

// An iterator object over the arcs of one state, for FSTs whose arcs do not
// lie in one array.
template <class A>
class ArcIteratorBase {
 public:
  virtual ~ArcIteratorBase() {}

  bool Done() const { return Done_(); }
  const A& Value() const { return Value_(); }
  void Next() { Next_(); }
  size_t Position() const { return Position_(); }
  void Reset() { Reset_(); }
  void Seek(size_t a) { Seek_(a); }
  uint32_t Flags() const { return Flags_(); }
  void SetFlags(uint32_t flags, uint32_t mask) { SetFlags_(flags, mask); }

 private:
  virtual bool Done_() const = 0;
  virtual const A& Value_() const = 0;
  virtual void Next_() = 0;
  virtual size_t Position_() const = 0;
  virtual void Reset_() = 0;
  virtual void Seek_(size_t a) = 0;
  virtual uint32_t Flags_() const = 0;
  virtual void SetFlags_(uint32_t flags, uint32_t mask) = 0;
};

// An arc iterator that can also replace the current arc.
template <class A>
class MutableArcIteratorBase : public ArcIteratorBase<A> {
 public:
  void SetValue(const A& arc) { SetValue_(arc); }

 private:
  virtual void SetValue_(const A& arc) = 0;
};

// What an FST hands a state iterator: an iterator object, or (base null) the
// number of states, which are then 0 to nstates-1.
template <class A>
struct StateIteratorData {
  StateIteratorBase<A>* base = nullptr;  // Owned by the iterator.
  typename A::StateId nstates = 0;
};

// What an FST hands an arc iterator: an iterator object, or (base null) the
// state's arcs lying next to each other. A non-null ref_count is decremented
// once when the iteration ends (a cached state stays pinned until then).
template <class A>
struct ArcIteratorData {
  ArcIteratorBase<A>* base = nullptr;  // Owned by the iterator.
  const A* arcs = nullptr;
  size_t narcs = 0;
  int* ref_count = nullptr;
};

template <class A>
struct MutableArcIteratorData {
  MutableArcIteratorBase<A>* base = nullptr;  // Owned by the iterator.
};

// The read-only interface of every FST. States are numbered densely from 0
// and iterated in increasing order; a state is final when its final weight is
// not Weight::Zero().
template <class A>
class Fst {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  virtual ~Fst() {}

  // The start state, or kNoStateId.
  virtual StateId Start() const = 0;
  // The final weight of s; Weight::Zero() when s is not final.
  virtual Weight Final(StateId s) const = 0;
  virtual size_t NumArcs(StateId s) const = 0;
  virtual size_t NumInputEpsilons(StateId s) const = 0;
  virtual size_t NumOutputEpsilons(StateId s) const = 0;

  // The property bits under mask. With test false, only what the FST already
  // knows; with test true, unknown bits are computed first and remembered.
  virtual uint64_t Properties(uint64_t mask, bool test) const = 0;

  // The FST type name ("vector", "const", ...).
  virtual const std::string& Type() const = 0;

  // A new FST of the same class, owned by the caller.
  virtual Fst* Copy(bool safe = false) const = 0;

  // Writes the FST in the binary form of its type. FST types without a file
  // form keep these defaults, which fail.
  virtual bool Write(std::ostream& strm, const FstWriteOptions& opts) const {
    (void)strm;
    (void)opts;
    LOG(ERROR) << "Fst::Write: No write stream method for " << Type()
               << " Fst type";
    return false;
  }
  virtual bool Write(const std::string& filename) const {
    (void)filename;
    LOG(ERROR) << "Fst::Write: No write filename method for " << Type()
               << " Fst type";
    return false;
  }

  virtual const SymbolTable* InputSymbols() const = 0;
  virtual const SymbolTable* OutputSymbols() const = 0;

  // Reads an FST of any type registered for arc type A, by the FST type named
  // in the header (read from the stream unless opts carries one). A new FST
  // owned by the caller, or null after an ERROR line. Defined with the FST
  // type registry (register_fst_types.cc).
  static Fst* Read(std::istream& strm, const FstReadOptions& opts);

  // Writes the FST through Write(stream, options) into the named file, or to
  // the standard output when the name is empty; the body of every
  // Write(filename) of a type with a file form (fst_io-inl.h).
  bool WriteFile(const std::string& filename) const;

  // Fill the records that StateIterator and ArcIterator read.
  virtual void InitStateIterator(StateIteratorData<A>* data) const = 0;
  virtual void InitArcIterator(StateId s, ArcIteratorData<A>* data) const = 0;

  // A matcher of the FST's own kind, owned by the caller, or null when the
  // FST has none (the caller then builds a generic matcher).
  virtual MatcherBase<A>* InitMatcher(MatchType match_type) const {
    (void)match_type;
    return nullptr;
  }
};

// Walks the states of an FST: 0, 1, 2, ... unless the FST supplies an
// iterator object.
template <class F>
class StateIterator {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;

  explicit StateIterator(const F& fst) { fst.InitStateIterator(&data_); }
  ~StateIterator() { delete data_.base; }

  StateIterator(const StateIterator&) = delete;
  StateIterator& operator=(const StateIterator&) = delete;

  bool Done() const {
    return data_.base ? data_.base->Done() : s_ >= data_.nstates;
  }
  StateId Value() const { return data_.base ? data_.base->Value() : s_; }
  void Next() {
    if (data_.base) {
      data_.base->Next();
    } else {
      ++s_;
    }
  }
  void Reset() {
    if (data_.base) {
      data_.base->Reset();
    } else {
      s_ = 0;
    }
  }

 private:
  StateIteratorData<Arc> data_;
  StateId s_ = 0;
};

// Walks the arcs of one state in order. When the FST hands out its arc array
// the walk is inline, without a virtual call per arc.
template <class F>
class ArcIterator {
 public:
  using Arc = typename F::Arc;
  using StateId = typename Arc::StateId;

  ArcIterator(const F& fst, StateId s) { fst.InitArcIterator(s, &data_); }
  ~ArcIterator() {
    if (data_.base) {
      delete data_.base;
    } else if (data_.ref_count) {
      --*data_.ref_count;
    }
  }

  ArcIterator(const ArcIterator&) = delete;
  ArcIterator& operator=(const ArcIterator&) = delete;

  bool Done() const {
    return data_.base ? data_.base->Done() : i_ >= data_.narcs;
  }
  const Arc& Value() const {
    return data_.base ? data_.base->Value() : data_.arcs[i_];
  }
  void Next() {
    if (data_.base) {
      data_.base->Next();
    } else {
      ++i_;
    }
  }
  size_t Position() const { return data_.base ? data_.base->Position() : i_; }
  void Reset() {
    if (data_.base) {
      data_.base->Reset();
    } else {
      i_ = 0;
    }
  }
  void Seek(size_t a) {
    if (data_.base) {
      data_.base->Seek(a);
    } else {
      i_ = a;
    }
  }
  // An arc array always yields complete arcs and ignores SetFlags.
  uint32_t Flags() const {
    return data_.base ? data_.base->Flags() : kArcFlagsValue;
  }
  void SetFlags(uint32_t flags, uint32_t mask) {
    if (data_.base) data_.base->SetFlags(flags, mask);
  }

 private:
  ArcIteratorData<Arc> data_;
  size_t i_ = 0;
};

// What every FST implementation holds: type name, property word, symbol
// tables and the count of handles that share it.
template <class A>
class FstImpl {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  FstImpl() = default;
  virtual ~FstImpl() {
    delete isymbols_;
    delete osymbols_;
  }

  FstImpl(const FstImpl&) = delete;
  FstImpl& operator=(const FstImpl&) = delete;

  const std::string& Type() const { return type_; }
  void SetType(const std::string& type) { type_ = type; }

  virtual uint64_t Properties() const { return properties_; }
  virtual uint64_t Properties(uint64_t mask) const {
    return properties_ & mask;
  }

  // Replaces the word; an "error" bit already set stays.
  void SetProperties(uint64_t props) {
    properties_ = (properties_ & kError) | props;
  }
  // Replaces the bits under mask; an "error" bit already set stays.
  void SetProperties(uint64_t props, uint64_t mask) {
    properties_ = (properties_ & (~mask | kError)) | (props & mask);
  }

  const SymbolTable* InputSymbols() const { return isymbols_; }
  const SymbolTable* OutputSymbols() const { return osymbols_; }
  SymbolTable* InputSymbols() { return isymbols_; }
  SymbolTable* OutputSymbols() { return osymbols_; }

  // Hold a copy of the table (a new handle on its symbols), or none. The copy
  // is made before the held table is released, so the table given may be the
  // very one held.
  void SetInputSymbols(const SymbolTable* isyms) {
    SymbolTable* copy = isyms ? isyms->Copy() : nullptr;
    delete isymbols_;
    isymbols_ = copy;
  }
  void SetOutputSymbols(const SymbolTable* osyms) {
    SymbolTable* copy = osyms ? osyms->Copy() : nullptr;
    delete osymbols_;
    osymbols_ = copy;
  }

  int RefCount() const { return ref_count_; }
  int IncrRefCount() { return ++ref_count_; }
  int DecrRefCount() { return --ref_count_; }

  // The header protocol of FST files (fst_io-inl.h).
  //
  // Takes the header from opts or reads it, checks its FST type, arc type
  // and version (at least min_version) against this implementation, takes
  // its properties and the symbol tables that follow it (as opts say).
  // False after an ERROR line.
  bool ReadHeader(std::istream& strm, const FstReadOptions& opts,
                  int min_version, FstHeader* hdr);
  // Fills hdr's names, version, properties and flags and writes it (when
  // opts ask for a header), then the symbol tables opts ask for. The caller
  // has set the start state and counts; it tests the stream.
  void WriteHeader(std::ostream& strm, const FstWriteOptions& opts, int version,
                   FstHeader* hdr) const;
  // The same with the given type and properties and fst's tables.
  static void WriteFstHeader(const Fst<A>& fst, std::ostream& strm,
                             const FstWriteOptions& opts, int version,
                             const std::string& type, uint64_t properties,
                             FstHeader* hdr);
  // Rewrites header and tables at header_offset (counted from the start of
  // the stream) and returns to the end. False after an ERROR line.
  static bool UpdateFstHeader(const Fst<A>& fst, std::ostream& strm,
                              const FstWriteOptions& opts, int version,
                              const std::string& type, uint64_t properties,
                              FstHeader* hdr, uint32_t header_offset);

 protected:
  uint64_t properties_ = 0;

 private:
  std::string type_ = "null";
  SymbolTable* isymbols_ = nullptr;
  SymbolTable* osymbols_ = nullptr;
  int ref_count_ = 1;
};

// The read-only interface F (Fst, ExpandedFst or MutableFst) over a shared
// implementation I. The handle holds one reference; the handle that drops the
// last one deletes the implementation.
template <class I, class F = Fst<typename I::Arc>>
class ImplToFst : public F {
 public:
  using Arc = typename I::Arc;
  using StateId = typename Arc::StateId;
  using Weight = typename Arc::Weight;

  ~ImplToFst() override { ReleaseImpl(); }

  StateId Start() const override { return impl_->Start(); }
  Weight Final(StateId s) const override { return impl_->Final(s); }
  size_t NumArcs(StateId s) const override { return impl_->NumArcs(s); }
  size_t NumInputEpsilons(StateId s) const override {
    return impl_->NumInputEpsilons(s);
  }
  size_t NumOutputEpsilons(StateId s) const override {
    return impl_->NumOutputEpsilons(s);
  }

  // With test, the computed bits are stored into the shared implementation,
  // where every handle sees them.
  uint64_t Properties(uint64_t mask, bool test) const override {
    if (!test) return impl_->Properties(mask);
    uint64_t known = 0;
    const uint64_t props = TestProperties<Arc>(*this, mask, &known);
    impl_->SetProperties(props, known);
    return props & mask;
  }

  const std::string& Type() const override { return impl_->Type(); }
  const SymbolTable* InputSymbols() const override {
    return impl_->InputSymbols();
  }
  const SymbolTable* OutputSymbols() const override {
    return impl_->OutputSymbols();
  }

  // Whole-content assignment is for mutable classes that provide their own;
  // this one refuses: it reports the error and marks the implementation (in
  // place, without copy-on-write) as bad.
  ImplToFst& operator=(const Fst<Arc>& fst) {
    (void)fst;
    FSTERROR() << "ImplToFst: Assignment operator disallowed";
    impl_->SetProperties(kError, kError);
    return *this;
  }

 protected:
  // Takes over the reference that comes with a new implementation.
  explicit ImplToFst(I* impl) : impl_(impl) {}
  // Shares the implementation of another handle.
  ImplToFst(const ImplToFst& fst) : F(), impl_(fst.impl_) {
    impl_->IncrRefCount();
  }
  // Shares the implementation of another handle.
  ImplToFst& operator=(const ImplToFst& fst) {
    if (fst.impl_ != impl_) {
      fst.impl_->IncrRefCount();
      SetImpl(fst.impl_);
    }
    return *this;
  }

  const I* GetImpl() const { return impl_; }
  I* GetMutableImpl() const { return impl_; }

  // Drops this handle's reference and holds impl, whose reference the
  // caller hands over.
  void SetImpl(I* impl) {
    ReleaseImpl();
    impl_ = impl;
  }

 private:
  void ReleaseImpl() {
    if (impl_->DecrRefCount() == 0) delete impl_;
  }

  I* impl_;
};

// Instantiated once, in fst.cc.
extern template class StateIteratorBase<StdArc>;
extern template class StateIteratorBase<LogArc>;
extern template class StateIteratorBase<Log64Arc>;
extern template class ArcIteratorBase<StdArc>;
extern template class ArcIteratorBase<LogArc>;
extern template class ArcIteratorBase<Log64Arc>;
extern template class MutableArcIteratorBase<StdArc>;
extern template class MutableArcIteratorBase<LogArc>;
extern template class MutableArcIteratorBase<Log64Arc>;
extern template class FstImpl<StdArc>;
extern template class FstImpl<LogArc>;
extern template class FstImpl<Log64Arc>;
extern template class Fst<StdArc>;
extern template class Fst<LogArc>;
extern template class Fst<Log64Arc>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_FST_H_
