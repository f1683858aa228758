// Compact FSTs: read-only, expanded FSTs whose arcs are kept as small
// elements made by a compactor and held in a compact store.
//
// CompactFst<A, C, U, S> is a handle on a shared CompactFstImpl, a lazily
// expanded FST whose state cache (cache.h) receives the arcs of a state the
// first time they are iterated through the Fst interface. Final weights, arc
// counts and (on label-sorted FSTs) epsilon counts are answered from the
// elements without filling the cache; the type-specific ArcIterator below
// expands elements in place and never touches the cache.
//
// The compactor C (arc_compactors.h, low_order_compactor.h) supplies
//
//   Element                      the element type, stored as is in files
//   Compact(s, arc)              the element of an arc of state s; the final
//                                weight of s is compacted as the arc
//                                (kNoLabel, kNoLabel, weight, kNoStateId)
//   Expand(s, element, flags)    the arc of an element; an arc whose input
//                                label is kNoLabel is the final weight
//   Size()                       elements per state, or -1 when it varies
//   Properties(), Compatible(fst), Type(), Read(strm), Write(strm)
//   ValidElement(element)        optional: whether an element read from a
//                                file expands safely (checked on reading)
//
// and the store S (default_compact_store.h, shrunk_array_fst_data.h)
// supplies
//
//   S(fst, compactor)            builds the elements of an FST
//   S(compactor)                 an empty store (no states)
//   S::Read(strm, opts, hdr, compactor), Write(strm, opts)
//   Start(), NumStates(), NumArcs(), NumCompacts(), States(i), Compacts(i),
//   Error(), Type() and a reference count.
//
// The elements of a state are States(s) to States(s + 1) (or s * Size() to
// (s + 1) * Size() for a fixed size); a final state's final-weight element
// comes first, followed by one element per arc in the source's arc order.
//
// The type name is "compact_" + C::Type(), followed by "_" + S::Type() unless
// the store's type is "compact". A file holds the FST header, the symbol
// tables, the compactor's data and the store's body; version 1 is the
// aligned form, version 2 the unaligned one.
//
// Nothing here locks: even const queries fill the cache, so one FST (with
// every handle sharing its implementation) is used by one thread at a time.
// A safe copy has a cache of its own and shares only the immutable store.

#ifndef NLP_FST_LIB_COMPACT_FST_H_
#define NLP_FST_LIB_COMPACT_FST_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/default_compact_store.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_header.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/match_type.h"
#include "nlp/fst/lib/properties.h"
#include "nlp/fst/lib/sorted_matcher.h"

namespace nlp_fst {

// The cache options of a compact FST. By default garbage collection is on
// and the limit 0, so that a walk over the states streams through one cache
// record.
struct CompactFstOptions : public CacheOptions {
  CompactFstOptions() : CacheOptions(true, 0) {}
  explicit CompactFstOptions(const CacheOptions& opts) : CacheOptions(opts) {}
};

template <class A, class C, class U, class S>
class CompactFstImpl : public CacheImpl<A> {
 public:
  using Arc = A;
  using Label = typename A::Label;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Compactor = C;
  using Store = S;
  using Element = typename C::Element;

  // File versions: aligned and unaligned; both are read.
  static constexpr int kAlignedFileVersion = 1;
  static constexpr int kFileVersion = 2;
  static constexpr int kMinFileVersion = 1;

  // No compactor and no store; only the type name and the properties of an
  // empty FST. Read starts from here.
  CompactFstImpl();
  // Builds the elements of fst with a copy of compactor. An FST that the
  // compactor cannot hold (or that carries the error property) is refused
  // before anything is compacted: one ERROR line, an empty store and the
  // error property.
  CompactFstImpl(const Fst<A>& fst, const C& compactor,
                 const CompactFstOptions& opts);
  // A safe copy: a fresh cache with the same options, a compactor of its
  // own, the same store (shared), type, properties and symbol tables.
  explicit CompactFstImpl(const CompactFstImpl& impl);
  ~CompactFstImpl() override;

  CompactFstImpl& operator=(const CompactFstImpl&) = delete;

  // The type name of the class.
  static const std::string& TypeName();

  StateId Start();
  Weight Final(StateId s);
  // 0 when the FST carries the error property.
  StateId NumStates() const;
  size_t NumArcs(StateId s);
  size_t NumInputEpsilons(StateId s);
  size_t NumOutputEpsilons(StateId s);

  // A new implementation read after the header (the options' header when
  // they carry one), or null after an ERROR line.
  static CompactFstImpl* Read(std::istream& strm, const FstReadOptions& opts);
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const;

  void InitStateIterator(StateIteratorData<A>* data) const;
  // Expands s into the cache when needed and hands out the cached arcs.
  void InitArcIterator(StateId s, ArcIteratorData<A>* data);

  // Puts the final weight and arcs of s into the cache.
  void Expand(StateId s);
  // The epsilons among the labels of s's elements, read in order until the
  // first positive label (valid on FSTs sorted on that label).
  size_t CountEpsilons(StateId s, bool output_epsilons);
  // The arc of element i of state s.
  A ComputeArc(StateId s, U i, uint32_t flags = kArcFlagsValue) const {
    return compactor_->Expand(s, data_->Compacts(i), flags);
  }
  // Sets *begin and *end to the element positions of s.
  void ElementRange(StateId s, U* begin, U* end) const {
    const ssize_t size = compactor_->Size();
    if (size == -1) {
      *begin = data_->States(s);
      *end = data_->States(s + 1);
    } else {
      *begin = static_cast<U>(s) * static_cast<U>(size);
      *end = *begin + static_cast<U>(size);
    }
  }

  const C* GetCompactor() const { return compactor_; }
  const S* Data() const { return data_; }

 private:
  using CacheBase = CacheImpl<A>;

  // Checks a store read from a file against the invariants that every other
  // operation relies on. False after an ERROR line.
  bool Validate(const FstReadOptions& opts) const;

  C* compactor_ = nullptr;
  bool own_compactor_ = false;
  S* data_ = nullptr;
};

template <class A, class C, class U = uint32_t,
          class S = DefaultCompactStore<typename C::Element, U>>
class CompactFst : public ImplToExpandedFst<CompactFstImpl<A, C, U, S>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Compactor = C;
  using Store = S;
  using Impl = CompactFstImpl<A, C, U, S>;

  // An empty FST; the registry builds one only to ask its Type().
  CompactFst() : Base(new Impl) {}
  // Builds a compact FST from fst (see CompactFstImpl).
  explicit CompactFst(const Fst<A>& fst, const C& compactor = C(),
                      const CompactFstOptions& opts = CompactFstOptions())
      : Base(new Impl(fst, compactor, opts)) {}
  // Shares fst's implementation, or, with safe, makes a safe copy of it.
  CompactFst(const CompactFst& fst, bool safe = false) : Base(fst) {
    if (safe) this->SetImpl(new Impl(*fst.GetImpl()));
  }

  CompactFst& operator=(const CompactFst&) = delete;

  CompactFst* Copy(bool safe = false) const override {
    return new CompactFst(*this, safe);
  }

  // A new FST read after the header, or null.
  static CompactFst* Read(std::istream& strm, const FstReadOptions& opts);

  bool Write(std::ostream& strm, const FstWriteOptions& opts) const override {
    return this->GetImpl()->Write(strm, opts);
  }
  // Writes to the named file (standard output for the empty name).
  bool Write(const std::string& filename) const override {
    return Fst<A>::WriteFile(filename);
  }

  void InitStateIterator(StateIteratorData<A>* data) const override {
    this->GetImpl()->InitStateIterator(data);
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetMutableImpl()->InitArcIterator(s, data);
  }

  // A new SortedMatcher over a shallow copy of this FST, owned by the
  // caller.
  MatcherBase<A>* InitMatcher(MatchType match_type) const override;

 private:
  using Base = ImplToExpandedFst<Impl>;

  // Takes over a new implementation.
  explicit CompactFst(Impl* impl) : Base(impl) {}

  template <class F>
  friend class ArcIterator;
};

// The type-specific arc iterator of a compact FST: expands the elements of
// one state in place, skipping a leading final-weight element, and never
// fills the cache. Value() is valid until the next call.
template <class A, class C, class U, class S>
class ArcIterator<CompactFst<A, C, U, S>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using FST = CompactFst<A, C, U, S>;

  ArcIterator(const FST& fst, StateId s)
      : compactor_(fst.GetImpl()->GetCompactor()),
        data_(fst.GetImpl()->Data()),
        state_(s) {
    U end = 0;
    fst.GetImpl()->ElementRange(s, &first_, &end);
    num_arcs_ = end - first_;
    if (num_arcs_ > 0 &&
        compactor_->Expand(s, data_->Compacts(first_), kArcFlagILabel).ilabel ==
            kNoLabel) {
      ++first_;
      --num_arcs_;
    }
  }

  ArcIterator(const ArcIterator&) = delete;
  ArcIterator& operator=(const ArcIterator&) = delete;

  bool Done() const { return pos_ >= num_arcs_; }
  const A& Value() const {
    arc_ = compactor_->Expand(state_, data_->Compacts(first_ + pos_), flags_);
    return arc_;
  }
  void Next() { ++pos_; }
  size_t Position() const { return pos_; }
  void Reset() { pos_ = 0; }
  void Seek(size_t pos) { pos_ = static_cast<U>(pos); }
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags, uint32_t mask) {
    flags_ = (flags_ & ~mask) | (flags & mask & kArcFlagsValue);
  }

 private:
  const C* compactor_;
  const S* data_;
  StateId state_;
  U first_ = 0;  // Position of the first arc element.
  U pos_ = 0;
  U num_arcs_ = 0;
  mutable A arc_;
  uint32_t flags_ = kArcFlagsValue;
};

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_COMPACT_FST_H_
