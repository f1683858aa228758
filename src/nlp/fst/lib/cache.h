// The state cache of lazily computed FSTs.
//
// A lazy FST (composition, determinization, arc mapping, a compact FST on
// arc iteration) works a state out only when a caller first reaches it and
// keeps the result here: the start state, final weights and arc lists. The
// cache is built in layers:
//
//   CacheState        the record of one state (final weight, arcs, marks);
//   VectorCacheStore  owns the records, slot s + 1 holding state s;
//   FirstCacheStore   serves states from one reusable record (slot 0) while
//                     the FST is read one state at a time (gc_limit 0);
//   GCCacheStore      counts the bytes the records hold and frees the oldest
//                     unused records when the count passes a limit;
//   CacheBaseImpl     the base of every lazy FST implementation.
//
// A record is pinned while an arc iterator over its arcs lives
// (InitArcIterator takes the pin, the iterator releases it): a collection
// never frees a pinned record nor the record being worked on, so arcs handed
// out stay valid across collections.
//
// Nothing here locks: every query may change the cache, so one
// implementation is used by one thread at a time.

#ifndef NLP_FST_LIB_CACHE_H_
#define NLP_FST_LIB_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/memory.h"

namespace nlp_fst {

// Options of a cache: garbage collection requested, and its byte limit (0
// selects streaming through one reusable record).
struct CacheOptions {
  // From the flags fst_default_cache_gc and fst_default_cache_gc_limit.
  CacheOptions()
      : gc(FLAGS_fst_default_cache_gc),
        gc_limit(static_cast<size_t>(FLAGS_fst_default_cache_gc_limit)) {}
  CacheOptions(bool gc, size_t gc_limit) : gc(gc), gc_limit(gc_limit) {}

  bool gc;
  size_t gc_limit;
};

// CacheOptions with a store to adopt: when `store` is set the implementation
// uses it instead of making one, and deletes it.
template <class C>
struct CacheImplOptions {
  CacheImplOptions()
      : gc(FLAGS_fst_default_cache_gc),
        gc_limit(static_cast<size_t>(FLAGS_fst_default_cache_gc_limit)) {}
  CacheImplOptions(bool gc, size_t gc_limit, C* store = nullptr)
      : gc(gc), gc_limit(gc_limit), store(store) {}
  explicit CacheImplOptions(const CacheOptions& opts)
      : gc(opts.gc), gc_limit(opts.gc_limit) {}

  bool gc;
  size_t gc_limit;
  C* store = nullptr;
};

// Cache marks of a record.
constexpr uint32_t kStateFinalCached = 0x01;  // Final weight known.
constexpr uint32_t kStateArcsCached = 0x02;   // Arcs complete.
constexpr uint32_t kStateCounted = 0x04;      // In the byte count.
constexpr uint32_t kStateRecent = 0x08;       // Used since the last walk.

// Byte limit below which a collecting cache does not go.
constexpr size_t kCacheLimitFloor = 8096;
// Room for arcs that the streaming record has from the start.
constexpr size_t kFirstStateArcReserve = 128;
// A collection takes the byte count down to this fraction of the limit.
constexpr float kGcTargetFraction = 0.666F;

// The cached data of one state. Its marks and pin count change on const
// queries; the store owns the record.
template <class A, class M = PoolAllocator<A>>
class CacheState {
 public:
  using Arc = A;
  using Weight = typename A::Weight;
  using StateId = typename A::StateId;
  using ArcAllocator = M;
  using StateAllocator =
      typename ArcAllocator::template rebind<CacheState>::other;

  // A fresh record: final weight Zero, no arcs, no marks, no pins.
  explicit CacheState(const ArcAllocator& alloc)
      : final_weight_(Weight::Zero()), arcs_(alloc) {}
  // A copy of `state` with its arcs in storage from `alloc`, unpinned.
  CacheState(const CacheState& state, const ArcAllocator& alloc)
      : final_weight_(state.final_weight_),
        input_epsilons_(state.input_epsilons_),
        output_epsilons_(state.output_epsilons_),
        arcs_(state.arcs_.begin(), state.arcs_.end(), alloc),
        flags_(state.flags_) {}

  CacheState(const CacheState&) = delete;
  CacheState& operator=(const CacheState&) = delete;

  // Back to a fresh record; the arc storage stays allocated.
  void Reset() {
    final_weight_ = Weight::Zero();
    input_epsilons_ = 0;
    output_epsilons_ = 0;
    pin_count_ = 0;
    flags_ = 0;
    arcs_.clear();
  }

  Weight Final() const { return final_weight_; }
  size_t NumInputEpsilons() const { return input_epsilons_; }
  size_t NumOutputEpsilons() const { return output_epsilons_; }
  size_t NumArcs() const { return arcs_.size(); }
  size_t ArcCapacity() const { return arcs_.capacity(); }
  const A& GetArc(size_t n) const { return arcs_[n]; }
  // The arcs, or null when there are none.
  const A* Arcs() const { return arcs_.empty() ? nullptr : arcs_.data(); }
  uint32_t Flags() const { return flags_; }
  int RefCount() const { return pin_count_; }

  void SetFinal(Weight weight) { final_weight_ = weight; }
  void ReserveArcs(size_t n) { arcs_.reserve(n); }
  void PushArc(const A& arc) { arcs_.push_back(arc); }
  // Counts the epsilons of the arcs pushed since the record was fresh.
  void SetArcs() {
    for (const A& arc : arcs_) {
      if (arc.ilabel == 0) ++input_epsilons_;
      if (arc.olabel == 0) ++output_epsilons_;
    }
  }

  // Sets the bits of `flags` under `mask`.
  void SetFlags(uint32_t flags, uint32_t mask) const {
    flags_ = (flags_ & ~mask) | (flags & mask);
  }
  void IncrRefCount() const { ++pin_count_; }
  void DecrRefCount() const { --pin_count_; }
  int* MutableRefCount() const { return &pin_count_; }

 private:
  Weight final_weight_;
  size_t input_epsilons_ = 0;
  size_t output_epsilons_ = 0;
  std::vector<A, ArcAllocator> arcs_;
  mutable uint32_t flags_ = 0;
  mutable int pin_count_ = 0;
};

// Owns the records in slots: slot 0 for the streaming record of
// FirstCacheStore, slot s + 1 for state s. With `gc` requested, created slots
// are listed oldest first for the collection walk, which goes through the
// list with Reset, Done, Value, Next and Delete.
template <class S>
class VectorCacheStore {
 public:
  using State = S;
  using Arc = typename S::Arc;
  using StateId = typename Arc::StateId;
  using StateList = std::list<int, PoolAllocator<int>>;

  explicit VectorCacheStore(const CacheOptions& opts);
  // A copy of every record into storage of the new store's own pools.
  VectorCacheStore(const VectorCacheStore& store);
  ~VectorCacheStore();

  VectorCacheStore& operator=(const VectorCacheStore&) = delete;

  // The record in `slot`, or null.
  const State* GetState(int slot) const {
    return InRange(slot) ? state_slots_[slot] : nullptr;
  }
  // The record in `slot`, made fresh when absent.
  State* GetMutableState(int slot);

  // Destroys every record.
  void Clear();

  // The collection walk over the listed slots.
  void Reset() { cursor_ = slot_list_.begin(); }
  bool Done() const { return cursor_ == slot_list_.end(); }
  int Value() const { return *cursor_; }
  void Next() { ++cursor_; }
  // Destroys the record at the cursor and moves to the next entry.
  void Delete();

  size_t NumSlots() const { return state_slots_.size(); }
  const StateList& SlotList() const { return slot_list_; }

 private:
  using StateAllocator = typename State::StateAllocator;
  using ArcAllocator = typename State::ArcAllocator;

  bool InRange(int slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < state_slots_.size();
  }
  void DestroyState(State* state);
  void CopyStates(const VectorCacheStore& store);

  bool track_slots_;
  std::vector<State*> state_slots_;
  StateList slot_list_;
  typename StateList::iterator cursor_;
  StateAllocator state_allocator_;
  ArcAllocator arc_allocator_;
};

// Serves states from the record of slot 0 while the FST is read one state at
// a time (`gc_limit` 0): asking for another state resets that record, unless
// it is pinned, which ends streaming for good.
template <class C>
class FirstCacheStore {
 public:
  using State = typename C::State;
  using Arc = typename State::Arc;
  using StateId = typename Arc::StateId;

  explicit FirstCacheStore(const CacheOptions& opts);
  FirstCacheStore(const FirstCacheStore& store);

  FirstCacheStore& operator=(const FirstCacheStore&) = delete;

  const State* GetState(StateId s) const {
    return s == first_state_id_ ? first_state_ : store_.GetState(s + 1);
  }
  State* GetMutableState(StateId s);

  void Clear() {
    store_.Clear();
    first_state_id_ = kNoStateId;
    first_state_ = nullptr;
  }

  // The collection walk; Value is a state id.
  void Reset() { store_.Reset(); }
  bool Done() const { return store_.Done(); }
  StateId Value() const {
    const int slot = store_.Value();
    return slot == 0 ? first_state_id_ : slot - 1;
  }
  void Next() { store_.Next(); }
  void Delete();

  bool Streaming() const { return use_first_slot_; }
  StateId FirstStateId() const { return first_state_id_; }
  const C& VectorStore() const { return store_; }

 private:
  C store_;
  bool use_first_slot_;
  StateId first_state_id_ = kNoStateId;
  State* first_state_ = nullptr;
};

// Counts the bytes of the records (one record plus its arcs each) once it is
// asked to collect, and frees the oldest records that nobody uses when the
// count passes the limit.
template <class C>
class GCCacheStore {
 public:
  using State = typename C::State;
  using Arc = typename State::Arc;
  using StateId = typename Arc::StateId;

  explicit GCCacheStore(const CacheOptions& opts);
  GCCacheStore(const GCCacheStore& store) = default;

  GCCacheStore& operator=(const GCCacheStore&) = delete;

  const State* GetState(StateId s) const { return store_.GetState(s); }
  // The record of s, made when absent; counted (and maybe a collection run)
  // when collection is requested.
  State* GetMutableState(StateId s);
  // Counts the epsilons of the record's arcs and, when it is counted, the
  // bytes of its arcs.
  void SetArcs(State* state);

  void Clear() { store_.Clear(); }

  // Frees records until the count is at most `cache_fraction` of the limit,
  // never `current` nor a pinned record; recently used records only when
  // `free_recent` is set. A second walk with `free_recent` follows when the
  // first does not reach the target; when even that fails the limit doubles.
  void GC(const State* current, bool free_recent,
          float cache_fraction = kGcTargetFraction);

  bool GcRequested() const { return gc_requested_; }
  bool GcEnabled() const { return gc_enabled_; }
  size_t CacheLimit() const { return cache_limit_; }
  size_t CacheSize() const { return cache_size_; }
  const C& FirstStore() const { return store_; }

  // The bytes a record counts for.
  static size_t CountedSize(const State* state) {
    return sizeof(State) + state->NumArcs() * sizeof(Arc);
  }

 private:
  C store_;
  bool gc_requested_;
  size_t cache_limit_;
  bool gc_enabled_ = false;
  size_t cache_size_ = 0;
};

template <class A>
using DefaultCacheStore =
    GCCacheStore<FirstCacheStore<VectorCacheStore<CacheState<A>>>>;

// The base of every lazy FST implementation: records what the derived
// implementation computed and answers it back. The derived implementation
// asks HasStart, HasFinal and HasArcs first and computes on a miss; Final,
// NumArcs and the epsilon counts are valid only after that.
template <class S, class C = DefaultCacheStore<typename S::Arc>>
class CacheBaseImpl : public FstImpl<typename S::Arc> {
 public:
  using State = S;
  using Store = C;
  using Arc = typename S::Arc;
  using Weight = typename Arc::Weight;
  using StateId = typename Arc::StateId;

  explicit CacheBaseImpl(const CacheOptions& opts = CacheOptions());
  explicit CacheBaseImpl(const CacheImplOptions<C>& opts);
  // A copy with the same cache options; with `preserve_cache` also a copy of
  // every cached record and of the expansion bookkeeping.
  CacheBaseImpl(const CacheBaseImpl& impl, bool preserve_cache = false);
  ~CacheBaseImpl() override;

  CacheBaseImpl& operator=(const CacheBaseImpl&) = delete;

  void SetStart(StateId s);
  void SetFinal(StateId s, Weight weight);
  void PushArc(StateId s, const Arc& arc);
  void SetArcs(StateId s);
  void ReserveArcs(StateId s, size_t n);

  StateId Start() const { return start_; }
  Weight Final(StateId s) const { return cache_store_->GetState(s)->Final(); }
  size_t NumArcs(StateId s) const {
    return cache_store_->GetState(s)->NumArcs();
  }
  size_t NumInputEpsilons(StateId s) const {
    return cache_store_->GetState(s)->NumInputEpsilons();
  }
  size_t NumOutputEpsilons(StateId s) const {
    return cache_store_->GetState(s)->NumOutputEpsilons();
  }

  bool HasStart() const;
  bool HasFinal(StateId s) const;
  bool HasArcs(StateId s) const;

  // Hands out the cached arcs of s and pins its record; the arc iterator
  // releases the pin.
  void InitArcIterator(StateId s, ArcIteratorData<Arc>* data) const;

  // One more than the largest state seen as start state or destination.
  StateId NumKnownStates() const { return num_known_states_; }
  void UpdateNumKnownStates(StateId s) {
    if (s >= num_known_states_) num_known_states_ = s + 1;
  }

  void SetExpandedState(StateId s);
  bool ExpandedState(StateId s) const;
  // The lowest state that may still be unexpanded.
  StateId MinUnexpandedState() const;

  C* GetCacheStore() { return cache_store_; }
  const C* GetCacheStore() const { return cache_store_; }
  bool GetCacheGc() const { return cache_gc_; }
  size_t GetCacheLimit() const { return cache_gc_limit_; }

 private:
  // Whether expanded_ is kept.
  bool TracksExpansion() const { return cache_gc_ || cache_gc_limit_ == 0; }

  mutable bool has_start_ = false;
  StateId start_ = kNoStateId;
  StateId num_known_states_ = 0;
  std::vector<bool> expanded_;
  mutable StateId min_unexpanded_ = 0;
  StateId max_expanded_ = kNoStateId;
  bool cache_gc_;
  size_t cache_gc_limit_;
  C* cache_store_;
};

template <class A>
using CacheImpl = CacheBaseImpl<CacheState<A>, DefaultCacheStore<A>>;

// The state iterator of a lazy FST, whose states become known only as the
// FST is expanded. FST exposes its implementation type as FST::Impl, which
// derives from CacheBaseImpl and works out the arcs of a state with
// Expand(StateId). Creating the iterator works out the start state.
template <class FST>
class CacheStateIterator : public StateIteratorBase<typename FST::Arc> {
 public:
  using Arc = typename FST::Arc;
  using StateId = typename Arc::StateId;
  using Impl = typename FST::Impl;

  CacheStateIterator(const FST& fst, Impl* impl)
      : fst_(fst), impl_(impl), s_(0) {
    fst_.Start();
  }

  bool Done() const;
  StateId Value() const { return s_; }
  void Next() { ++s_; }
  void Reset() { s_ = 0; }

 private:
  bool Done_() const override { return Done(); }
  StateId Value_() const override { return Value(); }
  void Next_() override { Next(); }
  void Reset_() override { Reset(); }

  const FST& fst_;
  Impl* impl_;
  StateId s_;
};

template <class FST>
bool CacheStateIterator<FST>::Done() const {
  if (s_ < impl_->NumKnownStates()) return false;
  for (StateId u = impl_->MinUnexpandedState(); u < impl_->NumKnownStates();
       u = impl_->MinUnexpandedState()) {
    // Expands u with its record pinned, so that streaming keeps it.
    auto* state = impl_->GetCacheStore()->GetMutableState(u);
    state->IncrRefCount();
    if (!impl_->HasArcs(u)) impl_->Expand(u);
    for (size_t i = 0; i < state->NumArcs(); ++i) {
      impl_->UpdateNumKnownStates(state->GetArc(i).nextstate);
    }
    impl_->SetExpandedState(u);
    state->DecrRefCount();
    if (s_ < impl_->NumKnownStates()) return false;
  }
  return true;
}

// Instantiated once, in cache.cc; lazy FSTs over other arcs include
// cache-inl.h.
#define NLP_FST_CACHE_INSTANCES(PREFIX, A)                                \
  PREFIX template class VectorCacheStore<CacheState<A>>;                  \
  PREFIX template class FirstCacheStore<VectorCacheStore<CacheState<A>>>; \
  PREFIX template class GCCacheStore<                                     \
      FirstCacheStore<VectorCacheStore<CacheState<A>>>>;                  \
  PREFIX template class CacheBaseImpl<CacheState<A>, DefaultCacheStore<A>>;
NLP_FST_CACHE_INSTANCES(extern, StdArc)
NLP_FST_CACHE_INSTANCES(extern, LogArc)

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_CACHE_H_
