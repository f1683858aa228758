// Lazy determinization of weighted FSTs over the tropical semiring.
//
//   DeterminizeFst<StdArc> det(fst, DeterminizeFstOptions());
//   DeterminizeInto(fst, &out, DeterminizeIntoOptions());  // Eager.
//
// An acceptor (label 0 is an ordinary label) is determinized by the weighted
// subset construction; a transducer as an acceptor over restricted Gallic
// weights, whose output strings are delayed until the input decides them and
// are then put back one label per arc. A transducer must be functional (one
// output string per input string): otherwise the Gallic sum fails. Weighted
// cyclic acceptors without the twins property never finish determinizing.

#ifndef NLP_FST_LIB_DETERMINIZE_H_
#define NLP_FST_LIB_DETERMINIZE_H_

#include <cstdint>
#include <forward_list>
#include <memory>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_map_fst.h"
#include "nlp/fst/lib/bi_table.h"
#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/common_divisor.h"
#include "nlp/fst/lib/expanding_cache_impl.h"
#include "nlp/fst/lib/filter_state.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/mutable_fst.h"

namespace nlp_fst {

struct DeterminizeFstOptions : CacheOptions {
  explicit DeterminizeFstOptions(const CacheOptions& opts = CacheOptions(),
                                 float quantize_delta = kDelta,
                                 int final_arc_label = 0)
      : CacheOptions(opts),
        quantize_delta(quantize_delta),
        final_arc_label(final_arc_label) {}

  float quantize_delta;  // Rounding step of residual weights.
  int final_arc_label;   // Input label of arcs carrying final output labels.
};

// One member of a subset: an input state and its residual weight.
template <class W>
struct DeterminizeElement {
  int state_id;
  W weight;
};

// A subset of input states with the filter state (always 0 here).
template <class W>
struct DeterminizeStateTuple {
  std::forward_list<DeterminizeElement<W>> subset;
  IntegerFilterState<signed char> filter_state{0};
};

// Numbers subsets in order of first appearance; owns the stored tuples.
template <class W>
class DefaultDeterminizeStateTable {
 public:
  using Tuple = DeterminizeStateTuple<W>;

  DefaultDeterminizeStateTable() = default;
  DefaultDeterminizeStateTable(const DefaultDeterminizeStateTable&) = delete;
  DefaultDeterminizeStateTable& operator=(const DefaultDeterminizeStateTable&) =
      delete;
  ~DefaultDeterminizeStateTable();

  // The id of the subset equal to tuple's, which the table takes over
  // (deleting it when an equal one is stored).
  int FindState(Tuple* tuple);
  const Tuple* GetTuple(int id) const { return table_.FindEntry(id); }
  int Size() const { return table_.Size(); }

 private:
  struct StateTupleKey {
    size_t operator()(const Tuple* tuple) const;
  };
  struct StateTupleEqual {
    bool operator()(const Tuple* x, const Tuple* y) const;
  };

  CompactHashBiTable<int, Tuple*, StateTupleKey, StateTupleEqual> table_;
};

namespace internal {

// The cache front both implementations share.
template <class A>
class DeterminizeFstImplBase
    : public ExpandingCacheImpl<DeterminizeFstImplBase<A>, A> {
 public:
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  DeterminizeFstImplBase(const Fst<A>& fst, const DeterminizeFstOptions& opts);
  // A safe copy: an empty cache over a safe copy of the input.
  explicit DeterminizeFstImplBase(const DeterminizeFstImplBase& impl);
  ~DeterminizeFstImplBase() override;

  virtual DeterminizeFstImplBase* Copy() const = 0;
  virtual void Expand(StateId s) = 0;
  virtual StateId ComputeStart() = 0;
  virtual Weight ComputeFinal(StateId s) = 0;

  StateId Start();
  Weight Final(StateId s);

 protected:
  const Fst<A>& GetFst() const { return *fst_; }

 private:
  std::unique_ptr<const Fst<A>> fst_;
};

// The weighted subset construction on an acceptor; D is the common divisor.
template <class A, class D>
class DeterminizeFsaImpl : public DeterminizeFstImplBase<A> {
 public:
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Label = typename A::Label;
  using Element = DeterminizeElement<Weight>;
  using Tuple = DeterminizeStateTuple<Weight>;

  // in_distances (may be null): the distance of each input state to the
  // final states; out_dist (may be null, not owned) gets the same for each
  // state made.
  DeterminizeFsaImpl(const Fst<A>& fst, const std::vector<Weight>* in_distances,
                     std::vector<Weight>* out_dist,
                     const DeterminizeFstOptions& opts);
  DeterminizeFsaImpl(const DeterminizeFsaImpl& impl);

  uint64_t Properties() const override { return Properties(kFstProperties); }
  uint64_t Properties(uint64_t mask) const override;

  DeterminizeFsaImpl* Copy() const override;
  void Expand(StateId s) override;
  StateId ComputeStart() override;
  Weight ComputeFinal(StateId s) override;

 private:
  StateId FindState(Tuple* tuple);

  float delta_;
  const std::vector<Weight>* in_distances_;
  std::vector<Weight>* out_dist_;
  D common_divisor_;
  DefaultDeterminizeStateTable<Weight> state_table_;
};

}  // namespace internal

template <class A>
class DeterminizeFst;

namespace internal {

// A transducer as a chain of lazy FSTs: to restricted Gallic arcs, the
// Gallic subset construction, factoring of long final strings, and back.
template <class A>
class DeterminizeFstImpl : public DeterminizeFstImplBase<A> {
 public:
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;

  DeterminizeFstImpl(const Fst<A>& fst, const DeterminizeFstOptions& opts);
  DeterminizeFstImpl(const DeterminizeFstImpl& impl);
  ~DeterminizeFstImpl() override;

  uint64_t Properties() const override { return Properties(kFstProperties); }
  uint64_t Properties(uint64_t mask) const override;

  DeterminizeFstImpl* Copy() const override;
  void Expand(StateId s) override;
  StateId ComputeStart() override;
  Weight ComputeFinal(StateId s) override;

 private:
  void Init(const Fst<A>& fst);

  DeterminizeFstOptions opts_;
  std::unique_ptr<Fst<A>> from_gallic_;
};

}  // namespace internal

template <class A>
class DeterminizeFst
    : public ImplToFst<internal::DeterminizeFstImplBase<A>, Fst<A>> {
 public:
  using Arc = A;
  using StateId = typename A::StateId;
  using Weight = typename A::Weight;
  using Impl = internal::DeterminizeFstImplBase<A>;

  // An acceptor (tested) takes the subset construction, anything else the
  // Gallic road.
  DeterminizeFst(const Fst<A>& fst,
                 const DeterminizeFstOptions& opts = DeterminizeFstOptions());
  // The subset construction with distances (acceptors only).
  DeterminizeFst(const Fst<A>& fst, const std::vector<Weight>* in_distances,
                 std::vector<Weight>* out_dist,
                 const DeterminizeFstOptions& opts = DeterminizeFstOptions());
  DeterminizeFst(const DeterminizeFst& fst, bool safe = false) : Base(fst) {
    if (safe) this->SetImpl(fst.GetImpl()->Copy());
  }

  DeterminizeFst* Copy(bool safe = false) const override {
    return new DeterminizeFst(*this, safe);
  }

  void InitStateIterator(StateIteratorData<A>* data) const override;
  void InitArcIterator(StateId s, ArcIteratorData<A>* data) const override {
    this->GetMutableImpl()->InitArcIterator(s, data);
  }

 private:
  using Base = ImplToFst<Impl, Fst<A>>;

 public:
  using Base::GetImpl;
};

struct DeterminizeIntoOptions {
  float quantize_delta = kDelta;
  TropicalWeight prune_weight = TropicalWeight::Zero();  // Zero: no pruning.
  int prune_states = kNoStateId;                         // -1: no limit.
  int final_arc_label = 0;
};

// Writes the determinization of fst into out (earlier content deleted);
// with a threshold, out is then pruned in place.
void DeterminizeInto(
    const Fst<StdArc>& fst, MutableFst<StdArc>* out,
    const DeterminizeIntoOptions& opts = DeterminizeIntoOptions());

// Instantiated once, in determinize.cc.
extern template class DefaultDeterminizeStateTable<TropicalWeight>;
extern template class DefaultDeterminizeStateTable<RestrictGallicWeight>;
extern template class internal::DeterminizeFstImplBase<StdArc>;
extern template class internal::DeterminizeFstImplBase<RestrictGallicArc>;
extern template class internal::DeterminizeFsaImpl<
    StdArc, DefaultCommonDivisor<TropicalWeight>>;
extern template class internal::DeterminizeFsaImpl<
    RestrictGallicArc,
    GallicCommonDivisor<int, TropicalWeight, kRestrictedString>>;
extern template class internal::DeterminizeFstImpl<StdArc>;
extern template class DeterminizeFst<StdArc>;
extern template class DeterminizeFst<RestrictGallicArc>;

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_DETERMINIZE_H_
