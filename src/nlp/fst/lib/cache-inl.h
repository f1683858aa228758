// Template bodies of the state cache (cache.h).

#ifndef NLP_FST_LIB_CACHE_INL_H_
#define NLP_FST_LIB_CACHE_INL_H_

#include <new>

#include "logging/decoder_logger.h"
#include "nlp/fst/lib/cache.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {

// VectorCacheStore.

template <class S>
VectorCacheStore<S>::VectorCacheStore(const CacheOptions& opts)
    : track_slots_(opts.gc) {
  // Clear empties both containers, and the cursor then starts at the list's begin, so Done is
  // already true before any slot is listed.
  Clear();
  cursor_ = slot_list_.begin();
}

template <class S>
VectorCacheStore<S>::VectorCacheStore(const VectorCacheStore& store)
    : track_slots_(store.track_slots_) {
  // Each record gets new storage from this store's own allocators and starts unpinned; slots are
  // listed in ascending slot order, not in the source's listing order.
  CopyStates(store);
}

template <class S>
VectorCacheStore<S>::~VectorCacheStore() {
  Clear();
}

template <class S>
S* VectorCacheStore<S>::GetMutableState(int slot) {
  if (InRange(slot) && state_slots_[slot] != nullptr) {
    return state_slots_[slot];
  }
  // Grows the vector with null entries; e.g. asking for slot 5 in a store of 2 slots leaves slots
  // 2 to 4 null and puts a fresh record in slot 5.
  if (static_cast<size_t>(slot) >= state_slots_.size()) {
    state_slots_.resize(static_cast<size_t>(slot) + 1, nullptr);
  }
  State* state = state_allocator_.allocate(1);
  new (state) State(arc_allocator_);
  state_slots_[slot] = state;
  // Only a newly made record is listed, so each live slot is listed once, oldest first.
  if (track_slots_) slot_list_.push_back(slot);
  return state;
}

template <class S>
void VectorCacheStore<S>::Clear() {
  // Records come from placement new on the pool allocator, so they are ended through DestroyState
  // and not with delete.
  for (State*& state : state_slots_) {
    if (state != nullptr) DestroyState(state);
    state = nullptr;
  }
  state_slots_.clear();
  slot_list_.clear();
}

template <class S>
void VectorCacheStore<S>::Delete() {
  // Precondition: the cursor is on a listed slot. erase returns the next entry, so the walk goes
  // on without calling Next.
  const int slot = *cursor_;
  DestroyState(state_slots_[slot]);
  state_slots_[slot] = nullptr;
  cursor_ = slot_list_.erase(cursor_);
}

template <class S>
void VectorCacheStore<S>::DestroyState(State* state) {
  state->~State();
  state_allocator_.deallocate(state, 1);
}

template <class S>
void VectorCacheStore<S>::CopyStates(const VectorCacheStore& store) {
  Clear();
  state_slots_.reserve(store.state_slots_.size());
  for (size_t slot = 0; slot < store.state_slots_.size(); ++slot) {
    const State* source = store.state_slots_[slot];
    State* state = nullptr;
    if (source != nullptr) {
      state = state_allocator_.allocate(1);
      new (state) State(*source, arc_allocator_);
      if (track_slots_) slot_list_.push_back(static_cast<int>(slot));
    }
    state_slots_.push_back(state);
  }
  cursor_ = slot_list_.begin();
}

// FirstCacheStore.

template <class C>
FirstCacheStore<C>::FirstCacheStore(const CacheOptions& opts)
    : store_(opts), use_first_slot_(opts.gc_limit == 0) {}

template <class C>
FirstCacheStore<C>::FirstCacheStore(const FirstCacheStore& store)
    : store_(store.store_),
      use_first_slot_(store.use_first_slot_),
      first_state_id_(store.first_state_id_) {
  // The copied vector store has its own copy of slot 0, so the pointer is looked up there instead
  // of sharing the source's record.
  if (first_state_id_ != kNoStateId) first_state_ = store_.GetMutableState(0);
}

template <class C>
typename FirstCacheStore<C>::State* FirstCacheStore<C>::GetMutableState(
    StateId s) {
  // A repeated request for the current streaming state returns the same record without resetting
  // it.
  if (s == first_state_id_) return first_state_;
  if (use_first_slot_) {
    if (first_state_id_ == kNoStateId) {
      first_state_id_ = s;
      first_state_ = store_.GetMutableState(0);
      // The counted mark keeps GCCacheStore from adding the streaming record to the byte count.
      first_state_->SetFlags(kStateCounted, kStateCounted);
      if (first_state_->ArcCapacity() < kFirstStateArcReserve) {
        first_state_->ReserveArcs(kFirstStateArcReserve);
      }
      return first_state_;
    }
    // With no pin on it, the record is reused for s. Reset drops the old state's arcs and marks
    // but keeps their capacity, so the old state must be recomputed if it is asked for again.
    if (first_state_->RefCount() == 0) {
      first_state_id_ = s;
      first_state_->Reset();
      first_state_->SetFlags(kStateCounted, kStateCounted);
      return first_state_;
    }
    // The held record is in use: it stays the record of its state, and
    // states live in their own slots from now on.
    first_state_->SetFlags(0, kStateCounted);
    // With the counted mark cleared, the next request for the held state through GCCacheStore adds
    // it to the byte count like any other record.
    use_first_slot_ = false;
  }
  // Slot 0 is reserved, so state s lives in slot s + 1; e.g. state 0 is in slot 1.
  return store_.GetMutableState(s + 1);
}

template <class C>
void FirstCacheStore<C>::Delete() {
  // Slot 0 is the streaming record. Forgetting its state id stops GetState from returning the
  // freed record.
  if (store_.Value() == 0) {
    first_state_id_ = kNoStateId;
    first_state_ = nullptr;
  }
  store_.Delete();
}

// GCCacheStore.

template <class C>
GCCacheStore<C>::GCCacheStore(const CacheOptions& opts)
    : store_(opts),
      gc_requested_(opts.gc),
      cache_limit_(opts.gc_limit > kCacheLimitFloor ? opts.gc_limit
                                                    : kCacheLimitFloor) {}

template <class C>
typename GCCacheStore<C>::State* GCCacheStore<C>::GetMutableState(StateId s) {
  State* state = store_.GetMutableState(s);
  // A record is counted once, on its first request, and the counted mark prevents counting it
  // twice. Counting is also what enables collection, so a store that never counts a record never
  // collects.
  if (gc_requested_ && !(state->Flags() & kStateCounted)) {
    state->SetFlags(kStateCounted, kStateCounted);
    cache_size_ += CountedSize(state);
    gc_enabled_ = true;
    // The new record is passed as `current` so that the collection cannot free it before the
    // caller fills it.
    if (cache_size_ > cache_limit_) GC(state, false);
  }
  return state;
}

template <class C>
void GCCacheStore<C>::SetArcs(State* state) {
  state->SetArcs();
  if (gc_enabled_ && (state->Flags() & kStateCounted)) {
    // The count at first request held no arcs, so their bytes are added here; e.g. 10 arcs of a
    // 16-byte Arc add 160.
    cache_size_ += state->NumArcs() * sizeof(Arc);
    if (cache_size_ > cache_limit_) GC(state, false);
  }
}

template <class C>
void GCCacheStore<C>::GC(const State* current, bool free_recent,
                         float cache_fraction) {
  if (!gc_enabled_) return;
  VLOG(2) << "GCCacheStore: Enter GC: object = (" << this
          << "), free recently cached = " << free_recent
          << ", cache size = " << cache_size_
          << ", cache frac = " << static_cast<double>(cache_fraction)
          << ", cache limit = " << cache_limit_ << "\n";
  // e.g. a limit of 9000 and a fraction of 0.666 give a target of 5994 bytes.
  size_t cache_target =
      static_cast<size_t>(static_cast<float>(cache_limit_) * cache_fraction);
  store_.Reset();
  while (!store_.Done()) {
    const State* state = store_.GetState(store_.Value());
    // Frees a record only while the count is over the target, the record is unpinned and is not
    // `current`, and, on the first pass, it has not been used since the last walk.
    if (cache_size_ > cache_target && state->RefCount() == 0 &&
        (free_recent || !(state->Flags() & kStateRecent)) && state != current) {
      if (state->Flags() & kStateCounted) {
        const size_t size = CountedSize(state);
        CHECK_LE(size, cache_size_);
        cache_size_ -= size;
      }
      store_.Delete();
    } else {
      // A survivor loses its recent mark, so if it is untouched until the next collection, that
      // collection's first pass can free it.
      state->SetFlags(0, kStateRecent);
      store_.Next();
    }
  }
  if (!free_recent && cache_size_ > cache_target) {
    // The second pass frees recently used records too; it recurses at most once because it runs
    // with free_recent set.
    GC(current, true, cache_fraction);
  } else if (cache_target > 0) {
    // If even that pass misses, the limit and target double until the count fits; e.g. count
    // 12000, target 5994 goes to 11988 and then 23976, and limit 9000 goes to 36000. The
    // zero-target guard keeps this loop finite.
    while (cache_size_ > cache_target) {
      cache_limit_ *= 2;
      cache_target *= 2;
    }
  }
  VLOG(2) << "GCCacheStore: Exit GC: object = (" << this
          << "), free recently cached = " << free_recent
          << ", cache size = " << cache_size_
          << ", cache frac = " << static_cast<double>(cache_fraction)
          << ", cache limit = " << cache_limit_ << "\n";
}

// CacheBaseImpl.

template <class S, class C>
CacheBaseImpl<S, C>::CacheBaseImpl(const CacheOptions& opts)
    : cache_gc_(opts.gc),
      cache_gc_limit_(opts.gc_limit),
      cache_store_(new C(opts)) {}

// An adopted store is owned from here on and deleted by the destructor.
template <class S, class C>
CacheBaseImpl<S, C>::CacheBaseImpl(const CacheImplOptions<C>& opts)
    : cache_gc_(opts.gc),
      cache_gc_limit_(opts.gc_limit),
      cache_store_(opts.store != nullptr
                       ? opts.store
                       : new C(CacheOptions(opts.gc, opts.gc_limit))) {}

// The FstImpl base is default-constructed, not copied from `impl`. Without `preserve_cache` the
// copy starts with no start state, no known states and no records.
template <class S, class C>
CacheBaseImpl<S, C>::CacheBaseImpl(const CacheBaseImpl& impl,
                                   bool preserve_cache)
    : FstImpl<Arc>(),
      cache_gc_(impl.cache_gc_),
      cache_gc_limit_(impl.cache_gc_limit_),
      cache_store_(nullptr) {
  if (preserve_cache) {
    cache_store_ = new C(*impl.cache_store_);
    has_start_ = impl.has_start_;
    start_ = impl.start_;
    num_known_states_ = impl.num_known_states_;
    expanded_ = impl.expanded_;
    min_unexpanded_ = impl.min_unexpanded_;
    max_expanded_ = impl.max_expanded_;
  } else {
    cache_store_ = new C(CacheOptions(cache_gc_, cache_gc_limit_));
  }
}

template <class S, class C>
CacheBaseImpl<S, C>::~CacheBaseImpl() {
  delete cache_store_;
}

template <class S, class C>
void CacheBaseImpl<S, C>::SetStart(StateId s) {
  start_ = s;
  has_start_ = true;
  // Counting the start state as known lets CacheStateIterator reach it.
  UpdateNumKnownStates(s);
}

template <class S, class C>
void CacheBaseImpl<S, C>::SetFinal(StateId s, Weight weight) {
  State* state = cache_store_->GetMutableState(s);
  state->SetFinal(weight);
  // The recent mark shields the record from the first pass of the next collection.
  state->SetFlags(kStateFinalCached | kStateRecent,
                  kStateFinalCached | kStateRecent);
}

template <class S, class C>
void CacheBaseImpl<S, C>::PushArc(StateId s, const Arc& arc) {
  // Arcs pushed here enter the byte count only when SetArcs runs.
  cache_store_->GetMutableState(s)->PushArc(arc);
}

template <class S, class C>
void CacheBaseImpl<S, C>::ReserveArcs(StateId s, size_t n) {
  cache_store_->GetMutableState(s)->ReserveArcs(n);
}

template <class S, class C>
void CacheBaseImpl<S, C>::SetArcs(StateId s) {
  State* state = cache_store_->GetMutableState(s);
  // The store's SetArcs counts the arc bytes and may collect; the record is passed as current, so
  // it survives that collection.
  cache_store_->SetArcs(state);
  for (size_t i = 0; i < state->NumArcs(); ++i) {
    // Every destination becomes a known state, which is how CacheStateIterator finds further
    // states.
    UpdateNumKnownStates(state->GetArc(i).nextstate);
  }
  SetExpandedState(s);
  state->SetFlags(kStateArcsCached | kStateRecent,
                  kStateArcsCached | kStateRecent);
}

template <class S, class C>
bool CacheBaseImpl<S, C>::HasStart() const {
  // An FST in error reports a start so callers stop computing one; Start then gives kNoStateId
  // unless a start was set.
  if (!has_start_ && (this->Properties() & kError)) has_start_ = true;
  return has_start_;
}

template <class S, class C>
bool CacheBaseImpl<S, C>::HasFinal(StateId s) const {
  const State* state = cache_store_->GetState(s);
  if (state != nullptr && (state->Flags() & kStateFinalCached)) {
    // A hit marks the record recent even through a const query, because the flags are mutable.
    state->SetFlags(kStateRecent, kStateRecent);
    return true;
  }
  return false;
}

template <class S, class C>
bool CacheBaseImpl<S, C>::HasArcs(StateId s) const {
  const State* state = cache_store_->GetState(s);
  if (state != nullptr && (state->Flags() & kStateArcsCached)) {
    state->SetFlags(kStateRecent, kStateRecent);
    return true;
  }
  return false;
}

template <class S, class C>
void CacheBaseImpl<S, C>::InitArcIterator(StateId s,
                                          ArcIteratorData<Arc>* data) const {
  const State* state = cache_store_->GetState(s);
  data->base = nullptr;
  // Precondition: the record exists, since HasArcs was checked first. The pin taken here keeps
  // collection from freeing the arcs that data->arcs points into, and the iterator releases it
  // through ref_count.
  data->narcs = state->NumArcs();
  data->arcs = state->Arcs();
  data->ref_count = state->MutableRefCount();
  state->IncrRefCount();
}

template <class S, class C>
void CacheBaseImpl<S, C>::SetExpandedState(StateId s) {
  if (s > max_expanded_) max_expanded_ = s;
  if (s < min_unexpanded_) return;
  // The minimum moves only when s equals it; gaps are skipped later by MinUnexpandedState.
  if (s == min_unexpanded_) ++min_unexpanded_;
  // Untracked stores never free or reuse records, so whether a record exists answers
  // ExpandedState.
  if (TracksExpansion()) {
    if (expanded_.size() <= static_cast<size_t>(s)) {
      expanded_.resize(static_cast<size_t>(s) + 1, false);
    }
    expanded_[s] = true;
  }
}

template <class S, class C>
bool CacheBaseImpl<S, C>::ExpandedState(StateId s) const {
  if (TracksExpansion()) {
    // A state past the vector's end counts as unexpanded.
    return static_cast<size_t>(s) < expanded_.size() && expanded_[s];
  }
  return cache_store_->GetState(s) != nullptr;
}

template <class S, class C>
typename CacheBaseImpl<S, C>::StateId CacheBaseImpl<S, C>::MinUnexpandedState()
    const {
  // Scans forward and stores progress in the mutable member; e.g. with states 0, 1 and 3 expanded,
  // the result is 2.
  while (min_unexpanded_ <= max_expanded_ && ExpandedState(min_unexpanded_)) {
    ++min_unexpanded_;
  }
  return min_unexpanded_;
}

}  // namespace nlp_fst

#endif  // NLP_FST_LIB_CACHE_INL_H_
