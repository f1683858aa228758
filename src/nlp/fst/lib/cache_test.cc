// The state cache of lazily computed FSTs.

#include "nlp/fst/lib/cache.h"

#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/fst/lib/arc.h"
#include "nlp/fst/lib/common_divisor.h"
#include "nlp/fst/lib/flags.h"
#include "nlp/fst/lib/fst.h"
#include "nlp/fst/lib/properties.h"

namespace nlp_fst {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;
using Impl = CacheImpl<StdArc>;
using State = Impl::State;
using Store = DefaultCacheStore<StdArc>;

// The garbage-collection target when the limit is the 8096 floor. The options test shows that a
// gc_limit of 5000 is raised to that floor, and CollectAbove(5000, …) is expected to end at or
// just under this count.
constexpr size_t kFloorTarget = 5391;      // 8096 * 0.666, truncated.
// The target for a limit of 1048576, which is kept as given. CollectAbove(1048576, …) is expected
// to end at or just under it.
constexpr size_t kDefaultTarget = 698351;  // 1048576 * 0.666, truncated.

// Fills state s with n arcs (labels 1, next states s + 1) and marks its arcs
// complete.
void Fill(Impl* impl, StdArc::StateId s, int n) {
  // Each arc has labels 1 (so no epsilons) and leads to s + 1. The destination also extends the
  // known states: for example, arcs to 9 make NumKnownStates 10.
  for (int i = 0; i < n; ++i) impl->PushArc(s, StdArc(1, 1, 0.5F, s + 1));
  // Until SetArcs is called the pushed arcs are not reported: HasArcs stays false, as
  // RecordsWhatTheLazyFstComputed checks.
  impl->SetArcs(s);
}

// The cached states among 0 .. n-1.
std::vector<int> Cached(const Impl& impl, int n) {
  std::vector<int> cached;
  for (int s = 0; s < n; ++s) {
    // Probes the store directly rather than through impl queries such as HasArcs, which the
    // recent-mark test uses on purpose to mark a record again.
    if (impl.GetCacheStore()->GetState(s) != nullptr) cached.push_back(s);
  }
  return cached;
}

// Pins the record of s the way an arc iterator does; Release unpins.
class Pin {
 public:
  // Taking the iterator data raises the record's reference count (RecordsWhatTheLazyFstComputed
  // sees 1). A record with a nonzero count survives collection and stops streaming from reusing
  // it.
  Pin(const Impl& impl, StdArc::StateId s) { impl.InitArcIterator(s, &data_); }
  ~Pin() { --*data_.ref_count; }
  const ArcIteratorData<StdArc>& data() const { return data_; }

 private:
  // Holds the arcs pointer and the pointer to the record's reference count, which the destructor
  // decrements.
  ArcIteratorData<StdArc> data_;
};

TEST(CacheOptionsTest, LimitsAndModes) {
  const struct {
    bool gc;
    size_t gc_limit;
    bool streaming;
    size_t limit;
    bool tracks_expansion;
  } cases[] = {
      {true, 0, true, 8096, true},
      {true, 5000, false, 8096, true},
      {true, 1048576, false, 1048576, true},
      {false, 1048576, false, 1048576, false},
      {false, 0, true, 8096, true},
  };
  for (const auto& c : cases) {
    Impl impl(CacheOptions(c.gc, c.gc_limit));
    const Store* store = impl.GetCacheStore();
    // Rows with gc_limit 0 stream through a single record, whatever gc is. The others keep a
    // vector of records.
    EXPECT_EQ(store->FirstStore().Streaming(), c.streaming) << c.gc_limit;
    // gc_limit 0 and 5000 both give the 8096 floor. 1048576 is kept, with or without gc.
    EXPECT_EQ(store->CacheLimit(), c.limit) << c.gc_limit;
    // False right after construction in every row, even when gc was asked for.
    EXPECT_FALSE(store->GcEnabled());
    // Without expansion tracking, ExpandedState follows the records.
    impl.SetExpandedState(3);
    // Only the gc-off row with a nonzero limit does not track expansion, so there
    // SetExpandedState(3) alone leaves ExpandedState false.
    EXPECT_EQ(impl.ExpandedState(3), c.tracks_expansion) << c.gc_limit;
    impl.SetFinal(3, 1.0F);
    EXPECT_TRUE(impl.ExpandedState(3));
  }
  // A default CacheOptions reads the two flags when it is built. They are saved and restored so
  // that later tests see the usual defaults.
  const bool saved_gc = FLAGS_fst_default_cache_gc;
  const int64_t saved_limit = FLAGS_fst_default_cache_gc_limit;
  FLAGS_fst_default_cache_gc = false;
  FLAGS_fst_default_cache_gc_limit = 12345;
  const CacheOptions opts;
  EXPECT_FALSE(opts.gc);
  EXPECT_EQ(opts.gc_limit, 12345u);
  FLAGS_fst_default_cache_gc = saved_gc;
  FLAGS_fst_default_cache_gc_limit = saved_limit;
}

TEST(CacheTest, RecordsWhatTheLazyFstComputed) {
  Impl impl(CacheOptions(true, 1 << 20));
  EXPECT_FALSE(impl.HasStart());
  impl.SetStart(4);
  EXPECT_TRUE(impl.HasStart());
  EXPECT_EQ(impl.Start(), 4);
  // Setting start 4 makes states 0 through 4 known.
  EXPECT_EQ(impl.NumKnownStates(), 5);

  EXPECT_FALSE(impl.HasFinal(4));
  impl.SetFinal(4, 2.5F);
  EXPECT_TRUE(impl.HasFinal(4));
  EXPECT_EQ(impl.Final(4), TropicalWeight(2.5F));
  EXPECT_FALSE(impl.HasArcs(4));

  impl.PushArc(4, StdArc(0, 5, 1.0F, 2));
  impl.PushArc(4, StdArc(3, 0, 1.0F, 9));
  impl.PushArc(4, StdArc(0, 0, 1.0F, 2));
  // Pushed arcs stay invisible until SetArcs marks the list complete.
  EXPECT_FALSE(impl.HasArcs(4));
  impl.SetArcs(4);
  EXPECT_TRUE(impl.HasArcs(4));
  EXPECT_EQ(impl.NumArcs(4), 3u);
  // Input labels 0, 3, 0 give two input epsilons. Output labels 5, 0, 0 give two output epsilons.
  EXPECT_EQ(impl.NumInputEpsilons(4), 2u);
  EXPECT_EQ(impl.NumOutputEpsilons(4), 2u);
  EXPECT_EQ(impl.NumKnownStates(), 10);
  EXPECT_TRUE(impl.ExpandedState(4));

  Pin pin(impl, 4);
  ASSERT_EQ(pin.data().narcs, 3u);
  // A null base means the iterator reads the cached arc array directly.
  EXPECT_EQ(pin.data().base, nullptr);
  EXPECT_EQ(pin.data().arcs[1].ilabel, 3);
  EXPECT_EQ(impl.GetCacheStore()->GetState(4)->RefCount(), 1);
}

TEST(CacheTest, ExpansionBookkeeping) {
  Impl impl(CacheOptions(true, 0));
  impl.SetExpandedState(3);
  EXPECT_TRUE(impl.ExpandedState(3));
  EXPECT_FALSE(impl.ExpandedState(1));
  // 3 is expanded but 0 is not, so the minimum unexpanded state stays 0.
  EXPECT_EQ(impl.MinUnexpandedState(), 0);
  for (int s : {0, 1, 2}) impl.SetExpandedState(s);
  // Marking 0, 1 and 2 jumps the minimum past the already expanded 3, to 4.
  EXPECT_EQ(impl.MinUnexpandedState(), 4);
}

TEST(CacheTest, ErrorPropertyMeansNoStartState) {
  Impl impl;
  impl.SetProperties(kError, kError);
  // The error property alone makes HasStart true, with no SetStart.
  EXPECT_TRUE(impl.HasStart());
  EXPECT_EQ(impl.Start(), kNoStateId);
}

TEST(CacheTest, StreamingReusesOneRecord) {
  Impl impl(CacheOptions(true, 0));
  const Store* store = impl.GetCacheStore();
  Fill(&impl, 7, 3);
  const State* record = store->GetState(7);
  ASSERT_NE(record, nullptr);
  // The streaming record reserves at least kFirstStateArcReserve arcs up front.
  EXPECT_GE(record->ArcCapacity(), kFirstStateArcReserve);
  Fill(&impl, 9, 2);
  // State 7 is unpinned, so its record is cleared and reused for 9, and only one slot ever exists.
  EXPECT_EQ(store->GetState(9), record);  // The same record, reset.
  EXPECT_FALSE(impl.HasArcs(7));          // 7 must be worked out again.
  EXPECT_EQ(impl.NumArcs(9), 2u);
  EXPECT_EQ(store->FirstStore().VectorStore().NumSlots(), 1u);
  {
    // While an arc iterator holds 9, asking for 11 ends streaming.
    Pin pin(impl, 9);
    // The pinned record cannot be reused, so 11 gets a record in the vector store, and the first
    // store keeps 9.
    Fill(&impl, 11, 1);
    EXPECT_FALSE(store->FirstStore().Streaming());
    EXPECT_EQ(store->FirstStore().FirstStateId(), 9);
    EXPECT_EQ(store->GetState(9), record);
    EXPECT_TRUE(impl.HasArcs(9));
    // The vector store holds 11 at index 12, one above its id.
    EXPECT_EQ(store->FirstStore().VectorStore().GetState(12),
              store->GetState(11));
  }
  // After the pin is released, 9 and 11 are still cached and 13 gets a record of its own.
  Fill(&impl, 13, 1);  // Streaming stays off for good.
  EXPECT_TRUE(impl.HasArcs(9));
  EXPECT_TRUE(impl.HasArcs(11));
  EXPECT_TRUE(impl.HasArcs(13));
}

TEST(CacheTest, WithoutGcNothingIsCountedOrFreed) {
  Impl impl(CacheOptions(false, 8096));
  for (int s = 0; s < 100; ++s) Fill(&impl, s, 20);
  // With gc off, records are not counted, so the size stays 0 however many arcs are cached.
  EXPECT_EQ(impl.GetCacheStore()->CacheSize(), 0u);
  EXPECT_EQ(Cached(impl, 100).size(), 100u);
  EXPECT_TRUE(
      impl.GetCacheStore()->FirstStore().VectorStore().SlotList().empty());
}

// Fills states 0, 1, ... with one arc each until the count exceeds `bytes`,
// then collects by hand: records go oldest first until the count reaches the
// target exactly, whatever their marks.
size_t CollectAbove(size_t gc_limit, size_t bytes) {
  Impl impl(CacheOptions(true, gc_limit));
  Store* store = impl.GetCacheStore();
  int n = 0;
  while (store->CacheSize() <= bytes && n < 100000) Fill(&impl, n++, 1);
  // Passing true also frees recently marked records (the trace shows "free recently cached = 1").
  store->GC(nullptr, true);
  const std::vector<int> cached = Cached(impl, n);
  EXPECT_FALSE(cached.empty());
  // The survivors are the newest records.
  for (size_t i = 0; i < cached.size(); ++i) {
    // The survivors must be one contiguous run ending at n - 1. For example, three survivors out
    // of n = 10 must be 7, 8 and 9.
    EXPECT_EQ(cached[i], n - static_cast<int>(cached.size() - i));
  }
  return store->CacheSize();
}

TEST(CacheGcTest, CollectionReachesTheTargetFractionOfTheLimit) {
  // Assumes each one-arc record counts sizeof(State) + sizeof(StdArc). The collection stops at the
  // first record that brings the count to the target, so adding one record back must exceed it.
  const size_t record = sizeof(State) + sizeof(StdArc);
  const size_t small = CollectAbove(5000, 8000);
  EXPECT_LE(small, kFloorTarget);
  EXPECT_GT(small + record, kFloorTarget);
  const size_t large = CollectAbove(1048576, 1040000);
  EXPECT_LE(large, kDefaultTarget);
  EXPECT_GT(large + record, kDefaultTarget);
}

TEST(CacheGcTest, NeverFreesPinnedOrCurrentRecords) {
  Impl impl(CacheOptions(true, 5000));
  Store* store = impl.GetCacheStore();
  Fill(&impl, 0, 20);
  // Pinning 0, the oldest record, keeps it alive through every collection.
  Pin pin(impl, 0);
  const StdArc* held = pin.data().arcs;
  int n = 1;
  // Add records until a collection has freed some.
  while (Cached(impl, n).size() == static_cast<size_t>(n) && n < 1000) {
    Fill(&impl, n++, 20);
  }
  const std::vector<int> cached = Cached(impl, n);
  ASSERT_LT(cached.size(), static_cast<size_t>(n));
  EXPECT_EQ(cached.front(), 0);     // Pinned.
  EXPECT_EQ(cached.back(), n - 1);  // Current during the collection.
  // The freed records are the oldest others.
  for (size_t i = 1; i < cached.size(); ++i) {
    EXPECT_EQ(cached[i], n - static_cast<int>(cached.size() - i));
  }
  // After the collection the count is back within the limit.
  EXPECT_LE(store->CacheSize(), store->CacheLimit());
  // The arcs the iterator holds are still there.
  for (size_t i = 0; i < pin.data().narcs; ++i) {
    // The pinned record's arc array was not freed or moved, so the held pointer still reads state
    // 0's arcs.
    EXPECT_EQ(held[i].nextstate, 1);
    EXPECT_EQ(held[i].weight, TropicalWeight(0.5F));
  }
}

TEST(CacheGcTest, RecentlyQueriedRecordsSurviveTheFirstWalk) {
  Impl impl(CacheOptions(true, 5000));
  Store* store = impl.GetCacheStore();
  const size_t record = sizeof(State) + 20 * sizeof(StdArc);
  int n = 0;
  // Stops before any record would exceed the limit, so no collection has run yet and every record
  // is still marked recent.
  while (store->CacheSize() + record <= store->CacheLimit())
    Fill(&impl, n++, 20);
  // Every record is marked recent: the first walk only clears the marks and
  // the second frees the oldest.
  store->GC(nullptr, false);
  const std::vector<int> cached = Cached(impl, n);
  ASSERT_FALSE(cached.empty());
  // State 0 was freed by the second walk.
  ASSERT_GT(cached.front(), 0);
  for (const int s : cached) {
    EXPECT_FALSE(store->GetState(s)->Flags() & kStateRecent) << s;
  }
  // Querying the oldest survivor marks it again: the next collection frees
  // the unmarked records after it instead.
  const int oldest = cached.front();
  // A query through the implementation marks the record as recent again.
  EXPECT_TRUE(impl.HasArcs(oldest));
  // Keeps filling until the record after the oldest survivor is freed. The re-marked oldest must
  // outlive it.
  while (store->GetState(oldest + 1) != nullptr && n < 1000) {
    Fill(&impl, n++, 20);
  }
  // Ensures the loop ended by a collection, not by the cap.
  ASSERT_LT(n, 1000);
  EXPECT_NE(store->GetState(oldest), nullptr);
}

TEST(CacheGcTest, LimitDoublesWhenNothingCanBeFreed) {
  Impl impl(CacheOptions(true, 5000));
  Store* store = impl.GetCacheStore();
  std::list<Pin> pins;
  std::vector<size_t> limits = {store->CacheLimit()};
  for (int s = 0; s < 60; ++s) {
    Fill(&impl, s, 20);
    // Every record stays pinned, so no collection can free anything.
    pins.emplace_back(impl, s);
    if (store->CacheLimit() != limits.back()) {
      limits.push_back(store->CacheLimit());
      // Doubled just far enough that the target covers the count.
      EXPECT_GE(static_cast<double>(store->CacheLimit()) * kGcTargetFraction,
                static_cast<double>(store->CacheSize()) - 1);
    }
  }
  // With 60 pinned records of 20 arcs each, the limit doubles from the 8096 floor twice.
  EXPECT_THAT(limits, ElementsAreArray<size_t>({8096, 16192, 32384}));
  // No record was freed.
  EXPECT_EQ(Cached(impl, 60).size(), 60u);
}

TEST(CacheGcTest, TraceLinesAtVerbosityTwo) {
  const int32_t saved = FLAGS_v;
  // Verbosity 2 turns on the enter and exit trace lines of a collection.
  FLAGS_v = 2;
  Impl impl(CacheOptions(true, 5000));
  Fill(&impl, 0, 1);
  ::testing::internal::CaptureStderr();
  impl.GetCacheStore()->GC(nullptr, true);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Restored before the assertions, so that a failure does not leave verbose logging on.
  FLAGS_v = saved;
  EXPECT_THAT(
      log, MatchesRegex("INFO: GCCacheStore: Enter GC: object = \\(0x[0-9a-f]+"
                        "\\), free recently cached = 1, cache size = [0-9]+, "
                        "cache frac = 0.666, cache limit = 8096\n\n"
                        "INFO: GCCacheStore: Exit GC: object = \\(0x[0-9a-f]+"
                        "\\), free recently cached = 1, cache size = [0-9]+, "
                        "cache frac = 0.666, cache limit = 8096\n\n"));
}

TEST(CacheCopyTest, PreservedCacheIsAnIndependentCopy) {
  // States 5, 2 and 7 each get s arcs and final weight s, in that order.
  auto source = std::make_unique<Impl>(CacheOptions(true, 1 << 20));
  source->SetStart(0);
  for (int s : {5, 2, 7}) {
    source->SetFinal(s, static_cast<float>(s));
    Fill(source.get(), s, s);
  }
  source->SetExpandedState(0);
  auto pin = std::make_unique<Pin>(*source, 2);
  // Passing true asks for the cache to be copied record by record.
  const Impl copy(*source, true);
  const Store* from = source->GetCacheStore();
  const Store* to = copy.GetCacheStore();
  EXPECT_EQ(to->CacheSize(), from->CacheSize());
  EXPECT_EQ(to->CacheLimit(), from->CacheLimit());
  EXPECT_EQ(to->GcEnabled(), from->GcEnabled());
  EXPECT_EQ(copy.Start(), 0);
  EXPECT_EQ(copy.NumKnownStates(), source->NumKnownStates());
  EXPECT_EQ(copy.MinUnexpandedState(), source->MinUnexpandedState());
  for (int s = 0; s < 9; ++s) {
    const State* a = from->GetState(s);
    const State* b = to->GetState(s);
    ASSERT_EQ(a == nullptr, b == nullptr) << s;
    if (a == nullptr) continue;
    EXPECT_NE(a, b);
    EXPECT_EQ(b->Flags(), a->Flags()) << s;
    // The copy's records start unpinned, although the source's state 2 stays pinned (checked
    // below).
    EXPECT_EQ(b->RefCount(), 0) << s;
    EXPECT_EQ(b->Final(), a->Final()) << s;
    EXPECT_EQ(b->NumInputEpsilons(), a->NumInputEpsilons()) << s;
    ASSERT_EQ(b->NumArcs(), a->NumArcs()) << s;
    for (size_t i = 0; i < a->NumArcs(); ++i) {
      EXPECT_NE(&b->GetArc(i), &a->GetArc(i));
      EXPECT_EQ(b->GetArc(i).nextstate, a->GetArc(i).nextstate);
    }
  }
  EXPECT_EQ(from->GetState(2)->RefCount(), 1);
  // The source lists its slots in fill order, 5, 2 and 7, each one above its id. The copy lists
  // them in ascending order.
  EXPECT_THAT(from->FirstStore().VectorStore().SlotList(),
              ElementsAre(6, 3, 8));
  EXPECT_THAT(to->FirstStore().VectorStore().SlotList(), ElementsAre(3, 6, 8));
  // Changing and then destroying the source leaves the copy intact.
  pin.reset();
  // Changes only the source's record for 7.
  source->PushArc(7, StdArc(2, 2, 1.0F, 1));
  source.reset();
  // The copy still has the seven arcs from before the PushArc, and its final weights survive the
  // source's destruction.
  EXPECT_EQ(copy.NumArcs(7), 7u);
  EXPECT_EQ(copy.Final(5), TropicalWeight(5.0F));
  // Without preserve_cache a copy starts empty under the same options.
  const Impl fresh(copy, false);
  EXPECT_EQ(fresh.GetCacheStore()->GetState(7), nullptr);
  EXPECT_FALSE(fresh.HasStart());
  // Only the options carry over, so the limit is the source's 1 << 20.
  EXPECT_EQ(fresh.GetCacheStore()->CacheLimit(), 1u << 20);
}

TEST(CacheCopyTest, StreamingRecordIsCopiedToo) {
  Impl source(CacheOptions(true, 0));
  Fill(&source, 3, 2);
  const Impl copy(source, true);
  // A copied streaming store is still streaming, with its own record for state 3.
  EXPECT_TRUE(copy.GetCacheStore()->FirstStore().Streaming());
  EXPECT_EQ(copy.GetCacheStore()->FirstStore().FirstStateId(), 3);
  ASSERT_NE(copy.GetCacheStore()->GetState(3), nullptr);
  EXPECT_NE(copy.GetCacheStore()->GetState(3),
            source.GetCacheStore()->GetState(3));
  EXPECT_EQ(copy.NumArcs(3), 2u);
}

// A lazily computed chain 0 -> 1 -> ... -> n-1 (final), for the state
// iterator.
class ChainFstImpl : public CacheImpl<StdArc> {
 public:
  ChainFstImpl(int n, const CacheOptions& opts)
      : CacheImpl<StdArc>(opts), n_(n) {
    SetType("chain");
  }

  StateId Start() {
    // The start state is set lazily, on the first query.
    if (!HasStart()) SetStart(0);
    return CacheImpl<StdArc>::Start();
  }
  void Expand(StateId s) {
    // Counts every expansion, so tests can tell cache hits from recomputation.
    ++expansions;
    // The last state, n - 1, gets no arc.
    if (s + 1 < n_) PushArc(s, StdArc(1, 1, 1.0F, s + 1));
    SetArcs(s);
  }

  int expansions = 0;

 private:
  int n_;
};

class ChainFst : public Fst<StdArc> {
 public:
  using Impl = ChainFstImpl;

  ChainFst(int n, const CacheOptions& opts) : impl_(new Impl(n, opts)) {}

  StateId Start() const override { return impl_->Start(); }
  Weight Final(StateId s) const override {
    return s == 0 ? Weight::One() : Weight::Zero();
  }
  size_t NumArcs(StateId s) const override {
    // Expands on demand, then answers from the cache.
    if (!impl_->HasArcs(s)) impl_->Expand(s);
    return impl_->NumArcs(s);
  }
  size_t NumInputEpsilons(StateId) const override { return 0; }
  size_t NumOutputEpsilons(StateId) const override { return 0; }
  uint64_t Properties(uint64_t mask, bool) const override {
    return impl_->Properties(mask);
  }
  const std::string& Type() const override { return impl_->Type(); }
  Fst* Copy(bool) const override { return nullptr; }
  const SymbolTable* InputSymbols() const override { return nullptr; }
  const SymbolTable* OutputSymbols() const override { return nullptr; }
  void InitStateIterator(StateIteratorData<StdArc>* data) const override {
    // CacheStateIterator finds the states by expanding them and following their arcs.
    data->base = new CacheStateIterator<ChainFst>(*this, impl_.get());
  }
  void InitArcIterator(StateId s,
                       ArcIteratorData<StdArc>* data) const override {
    if (!impl_->HasArcs(s)) impl_->Expand(s);
    impl_->InitArcIterator(s, data);
  }

  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

TEST(CacheStateIteratorTest, DiscoversTheStatesByExpansion) {
  // Limit 0 streams through one record. 1 << 20 keeps every state.
  for (const size_t gc_limit : {size_t{0}, size_t{1} << 20}) {
    ChainFst fst(6, CacheOptions(true, gc_limit));
    std::vector<int> states;
    for (StateIterator<Fst<StdArc>> siter(fst); !siter.Done(); siter.Next()) {
      states.push_back(siter.Value());
    }
    EXPECT_THAT(states, ElementsAre(0, 1, 2, 3, 4, 5)) << gc_limit;
    // Discovery expands each of the six states exactly once.
    EXPECT_EQ(fst.impl()->expansions, 6) << gc_limit;
    EXPECT_EQ(fst.impl()->MinUnexpandedState(), 6) << gc_limit;
    // Walking the arcs again expands nothing from a full cache, and every
    // state once more when streaming keeps one state at a time.
    for (int s = 0; s < 6; ++s) {
      ArcIterator<Fst<StdArc>> aiter(fst, s);
      // Only the last state, 5, has no arcs.
      EXPECT_EQ(aiter.Done(), s == 5);
    }
    // When streaming, only one record is kept, so all six states are expanded again (12 in all).
    // The full cache needs no new expansion.
    EXPECT_EQ(fst.impl()->expansions, gc_limit == 0 ? 12 : 6) << gc_limit;
  }
}

TEST(DefaultCommonDivisorTest, TropicalSumOfMembers) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const DefaultCommonDivisor<TropicalWeight> divisor;
  const struct {
    float w1, w2, expected;
  } cases[] = {{3, 5, 3},      {5, 3, 3},     {inf, 2, 2},
               {-inf, 2, nan}, {nan, 2, nan}, {2, nan, nan}};
  for (const auto& c : cases) {
    const float got = divisor(c.w1, c.w2).Value();
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << c.w1 << " " << c.w2;
    } else {
      EXPECT_EQ(got, c.expected) << c.w1 << " " << c.w2;
    }
  }
}

}  // namespace
}  // namespace nlp_fst
