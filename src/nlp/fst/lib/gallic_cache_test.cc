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

}  // namespace
}  // namespace nlp_fst
