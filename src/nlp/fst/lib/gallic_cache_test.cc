#include "nlp/fst/lib/gallic_cache.h"

#include <vector>

#include "gtest/gtest.h"

namespace nlp_fst {
namespace {

using StringW = LeftGallicWeight::StringW;

LeftGallicWeight G(std::vector<int> labels, float cost) {
  return LeftGallicWeight(StringW(labels.begin(), labels.end()), cost);
}

TEST(GallicCacheTest, SetFinalStoresACopyAndMarksTheState) {
  CacheImpl<LeftGallicArc> impl(CacheOptions(true, 1 << 20));
  LeftGallicWeight w = G({1, 2, 3}, 0.5);
  impl.SetFinal(4, w);
  w = G({7}, 1);
  ASSERT_TRUE(impl.HasFinal(4));
  EXPECT_EQ(impl.Final(4), G({1, 2, 3}, 0.5));
  const auto* state = impl.GetCacheStore()->GetState(4);
  EXPECT_EQ(state->Flags() & (kStateFinalCached | kStateRecent | kStateCounted),
            kStateFinalCached | kStateRecent | kStateCounted);
  EXPECT_TRUE(impl.GetCacheStore()->GcEnabled());
  EXPECT_FALSE(impl.HasFinal(3));
}

// Final weights set past the byte limit make the cache collect old states;
// the strings of the states kept and freed are neither lost nor leaked.
TEST(GallicCacheTest, SetFinalCollectsPastTheLimit) {
  CacheImpl<LeftGallicArc> impl(CacheOptions(true, 10000));
  constexpr int kStates = 2000;
  for (int s = 0; s < kStates; ++s) {
    impl.SetFinal(s, G({s, s + 1, s + 2}, 0.25F * static_cast<float>(s)));
  }
  const auto* store = impl.GetCacheStore();
  EXPECT_LE(store->CacheSize(), store->CacheLimit());
  EXPECT_FALSE(impl.HasFinal(0));
  ASSERT_TRUE(impl.HasFinal(kStates - 1));
  EXPECT_EQ(impl.Final(kStates - 1),
            G({kStates - 1, kStates, kStates + 1}, 0.25F * (kStates - 1)));
}

TEST(GallicCacheTest, ArcsOfRestrictedGallicStates) {
  CacheImpl<RestrictGallicArc> impl(CacheOptions(false, 1 << 20));
  const RestrictGallicWeight w(RestrictGallicWeight::StringW(5), 1.5F);
  impl.PushArc(0, RestrictGallicArc(0, 0, w, 1));
  impl.PushArc(0, RestrictGallicArc(2, 2, RestrictGallicWeight::One(), 0));
  impl.SetArcs(0);
  ASSERT_TRUE(impl.HasArcs(0));
  EXPECT_EQ(impl.NumArcs(0), 2u);
  EXPECT_EQ(impl.NumInputEpsilons(0), 1u);
  EXPECT_EQ(impl.NumKnownStates(), 2);
  ArcIteratorData<RestrictGallicArc> data;
  impl.InitArcIterator(0, &data);
  EXPECT_EQ(data.arcs[0].weight, w);
  --*data.ref_count;
}

TEST(GallicCacheTest, SetExpandedState) {
  // A cache limit of 0 keeps the bit vector of expanded states.
  CacheImpl<RestrictGallicArc> impl(CacheOptions(false, 0));
  impl.SetExpandedState(3);
  EXPECT_TRUE(impl.ExpandedState(3));
  EXPECT_FALSE(impl.ExpandedState(2));
  EXPECT_EQ(impl.MinUnexpandedState(), 0);
  impl.SetExpandedState(0);
  EXPECT_EQ(impl.MinUnexpandedState(), 1);
  impl.SetExpandedState(2);
  impl.SetExpandedState(1);
  EXPECT_EQ(impl.MinUnexpandedState(), 4);
  // Below the smallest unexpanded state nothing changes.
  impl.SetExpandedState(1);
  EXPECT_EQ(impl.MinUnexpandedState(), 4);
  EXPECT_FALSE(impl.ExpandedState(4));

  // Without collection and with a limit, expansion is read from the store.
  CacheImpl<RestrictGallicArc> plain(CacheOptions(false, 1 << 20));
  plain.SetExpandedState(2);
  EXPECT_FALSE(plain.ExpandedState(2));
  plain.SetFinal(2, RestrictGallicWeight::One());
  EXPECT_TRUE(plain.ExpandedState(2));
}

// Expanding states whose arcs and final weights hold strings of several
// labels, then collecting them, a thousand times over: every label list is
// released (LeakSanitizer checks at exit) and the store does not grow.
TEST(GallicCacheTest, ExpandAndCollectCyclesKeepMemoryFlat) {
  CacheImpl<LeftGallicArc> impl(CacheOptions(true, 1 << 14));
  auto* store = impl.GetCacheStore();
  size_t slots_after_first = 0;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    for (int s = 0; s < 8; ++s) {
      for (int a = 0; a < 4; ++a) {
        impl.PushArc(s, LeftGallicArc(a + 1, a + 1,
                                      G({cycle, s, a, 7, 8, 9}, 0.5F), s + 1));
      }
      impl.SetArcs(s);
      impl.SetFinal(s, G({s, cycle, 1, 2}, 1));
    }
    EXPECT_LE(store->CacheSize(), store->CacheLimit());
    store->Clear();
    if (cycle == 0)
      slots_after_first = store->FirstStore().VectorStore().NumSlots();
  }
  EXPECT_LE(store->FirstStore().VectorStore().NumSlots(), slots_after_first);
}

// A copy of a cache starts with no states and the source's collection
// settings.
TEST(GallicCacheTest, CopyStartsEmpty) {
  CacheImpl<RestrictGallicArc> impl(CacheOptions(true, 4096));
  impl.PushArc(0, RestrictGallicArc(1, 1, RestrictGallicWeight::One(), 1));
  impl.SetArcs(0);
  impl.SetFinal(1, RestrictGallicWeight::One());
  const CacheImpl<RestrictGallicArc> copy(impl);
  EXPECT_FALSE(copy.HasArcs(0));
  EXPECT_FALSE(copy.HasFinal(1));
  EXPECT_EQ(copy.NumKnownStates(), 0);
  EXPECT_TRUE(copy.GetCacheGc());
  EXPECT_EQ(copy.GetCacheLimit(), 4096u);
  EXPECT_TRUE(impl.HasArcs(0));
}

}  // namespace
}  // namespace nlp_fst
