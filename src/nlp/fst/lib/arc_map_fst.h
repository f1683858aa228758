// A lazily mapped FST: applies an arc mapper (gallic_mappers.h) to another
// FST state by state on first demand, keeping the results in the state cache.
//
//   ArcMapFst<StdArc, RestrictGallicArc, ToGallicMapper<StdArc,
//       kRestrictedString>> gallic(fst, ToGallicMapper<StdArc,
//       kRestrictedString>(), CacheOptions(true, 0));
//
// A final weight that the mapper turns into an arc with labels (its final
// action kAllowSuperfinal) becomes Zero, and the arc leads to one extra
// superfinal state (final One, no arcs), made when first needed with the
// next free id; input states from that id on are numbered one higher.
// Errors of the input FST or of the mapper, met at any time, show in
// Properties(kError). Mapped FSTs cannot be written.

#ifndef NLP_FST_LIB_ARC_MAP_FST_H_
#define NLP_FST_LIB_ARC_MAP_FST_H_

#include <cstdint>
#include <memory>
#include <type_traits>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/arc_map.h"
#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/expanding_cache_impl.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/gallic_cache.h"
#include "nlp/fst/lib/gallic_fst.h"
#include "nlp/fst/lib/gallic_mappers.h"

namespace nlp_fst {

template <class A, class B, class C>
class ArcMapFstStateIterator;

namespace internal {

template <class A, class B, class C>
class ArcMapFstImpl : public ExpandingCacheImpl<ArcMapFstImpl<A, B, C>, B> {
 public:
  using Arc = B;
  using StateId = typename B::StateId;
  using Weight = typename B::Weight;

  ArcMapFstImpl(const Fst<A>& fst, const C& mapper, const CacheOptions& opts);
  // A safe copy: a new cache, a safe copy of the input, the mapper copied.
  explicit ArcMapFstImpl(const ArcMapFstImpl& impl);
  ~ArcMapFstImpl() override;

  uint64_t Properties() const override { return Properties(kFstProperties); }
  // The stored bits, with "error" when the input FST or the mapper has one.
  uint64_t Properties(uint64_t mask) const override;

  StateId Start();
  Weight Final(StateId s);
  // Works out the arcs of s (and the superfinal arc) into the cache.
  void Expand(StateId s);

  StateId Superfinal() const { return superfinal_; }

 private:
  friend class ArcMapFstStateIterator<A, B, C>;

  void Init();
  // Output state of input state s (raising the count bound), and back.
  StateId OutputState(StateId s);
  StateId InputState(StateId s) const {
    return superfinal_ == kNoStateId || s < superfinal_ ? s : s - 1;
  }
  bool MapperError() const;

  std::unique_ptr<const Fst<A>> fst_;
  std::unique_ptr<C> mapper_;
  FinalArcAction final_action_ = kNoSuperfinal;
  StateId superfinal_ = kNoStateId;
  StateId nstates_ = 0;  // One past the largest output state produced.
};

}  // namespace internal

template <class A, class B, class C>
class ArcMapFst : public ImplToFst<internal::ArcMapFstImpl<A, B, C>, Fst<B>> {
 public:
  using Arc = B;
  using StateId = typename B::StateId;
  using Impl = internal::ArcMapFstImpl<A, B, C>;

  ArcMapFst(const Fst<A>& fst, const C& mapper,
            const CacheOptions& opts = CacheOptions())
      : Base(new Impl(fst, mapper, opts)) {}
  // Shares fst's implementation, or with safe makes a new one.
  ArcMapFst(const ArcMapFst& fst, bool safe = false) : Base(fst) {
    if (safe) this->SetImpl(new Impl(*fst.GetImpl()));
  }

  ArcMapFst* Copy(bool safe = false) const override {
    return new ArcMapFst(*this, safe);
  }

  void InitStateIterator(StateIteratorData<B>* data) const override;
  void InitArcIterator(StateId s, ArcIteratorData<B>* data) const override {
    this->GetMutableImpl()->InitArcIterator(s, data);
  }

 private:
  using Base = ImplToFst<Impl, Fst<B>>;

 public:
  // The implementation, for its superfinal state and cache in tests.
  using Base::GetImpl;
};

// The output states in step with the input FST's states, plus the
// superfinal state once a final weight calls for one.
template <class A, class B, class C>
class ArcMapFstStateIterator : public StateIteratorBase<B> {
 public:
  using StateId = typename B::StateId;
  using Impl = internal::ArcMapFstImpl<A, B, C>;

  explicit ArcMapFstStateIterator(Impl* impl)
      : impl_(impl), siter_(*impl->fst_) {
    Reset();
  }

 private:
  bool Done_() const override { return siter_.Done() && !superfinal_; }
  StateId Value_() const override { return s_; }
  void Next_() override;
  void Reset_() override { Reset(); }

  void Reset();
  void CheckSuperfinal();

  Impl* impl_;
  StateIterator<Fst<A>> siter_;
  StateId s_ = 0;
  bool superfinal_ = false;
};

template <class A, class B, class C>
void ArcMapFst<A, B, C>::InitStateIterator(StateIteratorData<B>* data) const {
  data->base = new ArcMapFstStateIterator<A, B, C>(this->GetMutableImpl());
}

// The mapped FSTs of transducer determinization, instantiated once in
// arc_map_fst.cc.
using ToRestrictGallicMapper = ToGallicMapper<StdArc, kRestrictedString>;
using FromRestrictGallicMapper = FromGallicMapper<StdArc, kRestrictedString>;
using StdToRestrictGallicFst =
    ArcMapFst<StdArc, RestrictGallicArc, ToRestrictGallicMapper>;
using RestrictGallicToStdFst =
    ArcMapFst<RestrictGallicArc, StdArc, FromRestrictGallicMapper>;

#define NLP_FST_ARC_MAP_FST_INSTANCES(PREFIX, A, B, C)    \
  PREFIX template class internal::ArcMapFstImpl<A, B, C>; \
  PREFIX template class ArcMapFst<A, B, C>;               \
  PREFIX template class ArcMapFstStateIterator<A, B, C>;
NLP_FST_ARC_MAP_FST_INSTANCES(extern, StdArc, RestrictGallicArc,
                              ToRestrictGallicMapper)
NLP_FST_ARC_MAP_FST_INSTANCES(extern, RestrictGallicArc, StdArc,
                              FromRestrictGallicMapper)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_ARC_MAP_FST_H_
