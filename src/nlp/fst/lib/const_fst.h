// Constant FSTs: immutable, fully expanded FSTs in two flat arrays, one
// record per state and one per arc, the arcs of each state next to each
// other.
//
// The file body is exactly these two arrays (each preceded by padding to 16
// bytes in the aligned form), so reading costs two bulk reads, or none at all
// in read mode "map", where the arrays are used in place in a mapping of the
// file. File version 1 is the aligned form, version 2 the unaligned one.
//
// Reading validates the body before the FST is handed out: the counts must
// fit the stream, every state's arcs must lie inside the arc array and every
// start and next state must be a state of the FST.

#ifndef NLP_FST_LIB_CONST_FST_H_
#define NLP_FST_LIB_CONST_FST_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/expanded_fst.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/fst_options.h"
#include "nlp/fst/lib/mapped_file.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

template <class A, class U>
class ConstFst;

namespace internal {

// The states and arcs of a constant FST, in regions it owns.
template <class A, class U>
class ConstFstImpl : public FstImpl<A> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Unsigned = U;

  // The record of one state, as stored in memory and in the file.
  struct ConstState {
    Weight final_weight;  // Zero for a non-final state.
    U pos;                // Index of the state's first arc.
    U narcs;              // Number of arcs leaving the state.
    U niepsilons;         // Of those, arcs with input label 0.
    U noepsilons;         // Of those, arcs with output label 0.
  };

  static constexpr uint64_t kStaticProperties = kExpanded;
  // The aligned and the unaligned file version; both are read.
  static constexpr int32_t kAlignedFileVersion = 1;
  static constexpr int32_t kFileVersion = 2;
  static constexpr int32_t kMinFileVersion = 1;

  // No states, no start state.
  ConstFstImpl();
  // Copies the states, arcs, start state, symbol tables and properties of
  // `fst`, whose states must be numbered densely from 0.
  explicit ConstFstImpl(const Fst<A>& fst);
  ~ConstFstImpl() override;

  ConstFstImpl(const ConstFstImpl&) = delete;
  ConstFstImpl& operator=(const ConstFstImpl&) = delete;

  StateId Start() const { return start_; }
  Weight Final(StateId s) const { return states_[s].final_weight; }
  StateId NumStates() const { return nstates_; }
  size_t NumArcs(StateId s) const { return states_[s].narcs; }
  size_t NumInputEpsilons(StateId s) const { return states_[s].niepsilons; }
  size_t NumOutputEpsilons(StateId s) const { return states_[s].noepsilons; }
  size_t NumArcsTotal() const { return narcs_; }
  // Whether the arrays are used in place in a mapping of the file.
  bool IsMapped() const;

  // Reads the FST after its header (taken from `opts` when it carries one);
  // a new implementation owned by the caller, or null after an ERROR line.
  static ConstFstImpl* Read(std::istream& strm, const FstReadOptions& opts);

  void InitStateIterator(StateIteratorData<A>* data) const {
    data->base = nullptr;
    data->nstates = nstates_;
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const {
    data->base = nullptr;
    data->arcs = arcs_ + states_[s].pos;
    data->narcs = states_[s].narcs;
    data->ref_count = nullptr;
  }

 private:
  // Checks the records against the counts; false after an ERROR line.
  bool Validate(const std::string& source) const;

  MappedFile* states_region_ = nullptr;
  MappedFile* arcs_region_ = nullptr;
  ConstState* states_ = nullptr;
  A* arcs_ = nullptr;
  StateId nstates_ = 0;
  size_t narcs_ = 0;
  StateId start_ = kNoStateId;
};

}  // namespace internal

// The FST handle over a shared ConstFstImpl. Nothing of it ever changes but
// the cached property bits, so copies simply share the implementation.
template <class A, class U = uint32_t>
class ConstFst
    : public ImplToExpandedFst<internal::ConstFstImpl<A, U>, ExpandedFst<A>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Impl = internal::ConstFstImpl<A, U>;

  ConstFst() : Base(new Impl) {}
  // A constant copy of any FST of the arc type.
  explicit ConstFst(const Fst<A>& fst) : Base(new Impl(fst)) {}
  // Shares the implementation; the safe flag makes no difference.
  ConstFst(const ConstFst& fst, bool safe = false) : Base(fst) { (void)safe; }

  ConstFst& operator=(const ConstFst&) = delete;

  ConstFst* Copy(bool safe = false) const override {
    return new ConstFst(*this, safe);
  }

  // Reads the FST after its header; a new FST owned by the caller, or null
  // after an ERROR line.
  static ConstFst* Read(std::istream& strm, const FstReadOptions& opts);

  // Writes the file form (aligned when opts.align is set); false after an
  // ERROR line. The header is written once, never rewritten.
  bool Write(std::ostream& strm, const FstWriteOptions& opts) const override;
  // Writes the named file, or the standard output for an empty name.
  bool Write(const std::string& filename) const override;

  // Whether the arrays are used in place in a mapping of the file.
  bool IsMapped() const { return this->GetImpl()->IsMapped(); }

  void InitStateIterator(StateIteratorData<A>* data) const override {
    this->GetImpl()->InitStateIterator(data);
  }
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetImpl()->InitArcIterator(s, data);
  }

 private:
  using Base = ImplToExpandedFst<Impl, ExpandedFst<A>>;

  explicit ConstFst(Impl* impl) : Base(impl) {}
};

using StdConstFst = ConstFst<StdArc>;

// Instantiated once, in const_fst.cc.
#define NLP_FST_CONST_FST_INSTANCES(PREFIX, A)                                 \
  PREFIX template class internal::ConstFstImpl<A, uint32_t>;                   \
  PREFIX template class ImplToFst<internal::ConstFstImpl<A, uint32_t>,         \
                                  ExpandedFst<A>>;                             \
  PREFIX template class ImplToExpandedFst<internal::ConstFstImpl<A, uint32_t>, \
                                          ExpandedFst<A>>;                     \
  PREFIX template class ConstFst<A, uint32_t>;
NLP_FST_CONST_FST_INSTANCES(extern, StdArc)
NLP_FST_CONST_FST_INSTANCES(extern, LogArc)
NLP_FST_CONST_FST_INSTANCES(extern, Log64Arc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_CONST_FST_H_
