/*
 * Tests the compact pool encodings (lossless, 8-bit quantized and 16-bit quantized), built from
 * synthetic flexible pools with CompressPools and written with SavePools. Block sizes and padding
 * are checked against hand-computed byte counts. Saved payloads are reloaded in each resource kind
 * and compared look-up by look-up. Hand-built payloads check how codes split into level indices
 * and which bad counts are refused with which error lines, and further tests cover truncation at
 * every byte and the error lines of failed comparisons.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/pdf_pools/lossless_pdf_pool.h"
#include "speech/tavo/engine/hmm/pdf_pools/quantized_pdf_pool.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;

// Flexible pools of the given per-state PDF counts in every pool.
void FillWithCounts(const std::vector<int>& counts, uint32_t mcp_dimension,
                    StandardPdfPools* pools) {
  // A shape with no PDFs gives empty per-state lists. A second fill with the largest count
  // supplies the densities, and state s receives the first counts[s] of them.
  SyntheticPoolShape shape;
  shape.num_states = static_cast<int>(counts.size());
  shape.mcp_dimension = mcp_dimension;
  shape.pdfs_per_state = 0;
  FillSyntheticPools(shape, pools);
  StandardPdfPools full;
  int most = 0;
  for (int count : counts) most = std::max(most, count);
  shape.pdfs_per_state = most;
  FillSyntheticPools(shape, &full);
  for (size_t s = 0; s < counts.size(); ++s) {
    for (int p = 0; p < counts[s]; ++p) {
      pools->mcp.densities[s].push_back(full.mcp.densities[s][p]);
      pools->me.densities[s].push_back(full.me.densities[s][p]);
      pools->f0.densities[s].push_back(full.f0.densities[s][p]);
    }
  }
}

TEST(LosslessPdfPoolsTest, BlockSizesAndPadding) {
  StandardPdfPools flexible;
  FillWithCounts({3, 2, 4, 1, 2}, 40, &flexible);
  LosslessPdfPools pools;
  ASSERT_TRUE(CompressPools(flexible, true, &pools));
  // The counts sum to 12 PDFs of 40 dimensions at 8 bytes each: 2 + 10 + 3840 = 3852, already a
  // multiple of 4, so no padding is added.
  EXPECT_EQ(pools.mcp.CodePartSize(), 3852);
  EXPECT_EQ(pools.mcp.EncodedSize(), 3852);
  const std::string odd = SavePools(pools, true);
  // N, durations, mcp, me and F0 blocks, then W, B and the words.
  EXPECT_EQ(odd.size(), 4 + pools.durations.EncodedSize() + 3852 +
                            pools.me.EncodedSize() + pools.f0.EstimateSize());
  // The whole saved payload must end on a 4-byte boundary.
  EXPECT_EQ(odd.size() % 4, 0u);

  StandardPdfPools even_flexible;
  FillWithCounts({1, 1, 1, 1}, 3, &even_flexible);
  LosslessPdfPools even;
  ASSERT_TRUE(CompressPools(even_flexible, false, &even));
  const std::string bytes = SavePools(even, false);
  // Durations: 4 + 2 + 8 + 4 x 3 x 8 bytes, then 2 zero bytes.
  const size_t duration_end = 4 + 2 + 8 + 4 * 3 * 8;
  EXPECT_EQ(bytes.substr(duration_end, 2), std::string(2, '\0'));
  // The encoded size includes those 2 padding bytes: 106 rounds up to 108.
  EXPECT_EQ(even.durations.EncodedSize(), 2 + 8 + 96 + 2);
}

TEST(LosslessPdfPoolsTest, VoicingWordsCoverTheDensities) {
  for (int total : {40, 64}) {
    StandardPdfPools flexible;
    // Two states of half the total each, so the voicing bits must match the total number of F0
    // densities.
    FillWithCounts({total / 2, total / 2}, 2, &flexible);
    LosslessPdfPools pools;
    ASSERT_TRUE(CompressPools(flexible, true, &pools));
    const BitVector& bits = pools.f0.voicing.bits();
    EXPECT_EQ(bits.size(), static_cast<uint32_t>(total));
    EXPECT_EQ(bits.num_words(), total == 40 ? 2u : 3u);
    if (total == 40) {
      // Of the second word, only the low 8 bits (bits 32 to 39) are used; the rest must be zero.
      EXPECT_EQ(bits.words()[1] >> 8, 0u);
    }
    for (int s = 0; s < 2; ++s) {
      for (int p = 0; p < total / 2; ++p) {
        EXPECT_EQ(pools.f0.voicing.IsVoiced(s, p),
                  flexible.f0.densities[s][p].voiced);
      }
    }
  }
}

// Loads `bytes` in every resource kind and checks each look-up against the
// pools that were saved.
template <typename Pools>
void ExpectLoadsLike(const std::string& bytes, const Pools& reference,
                     bool has_me) {
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(ResourceKindName(kind));
    TestResource in(bytes, kind);
    Pools pools;
    ASSERT_TRUE(pools.Load(in.get(), has_me, false));
    // Every resource kind must read exactly to the payload's end, and only the stdio kind copies
    // into owned memory.
    EXPECT_EQ(in.get()->Tell(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(pools.mcp.owns_memory(), kind == ResourceKind::kStdio);
    EXPECT_EQ(pools.me_dimension, reference.me_dimension);
    // Because out starts with 99 entries, each look-up must resize it to pass the size check.
    std::vector<OneDimPdf> out(99);
    std::vector<OneDimPdf> expected;
    const auto same = [&](const std::vector<OneDimPdf>& a,
                          const std::vector<OneDimPdf>& b) {
      ASSERT_EQ(a.size(), b.size());
      for (size_t d = 0; d < a.size(); ++d) {
        EXPECT_EQ(a[d].mean, b[d].mean);
        EXPECT_EQ(a[d].variance, b[d].variance);
      }
    };
    for (int s = 0; s < reference.num_states; ++s) {
      for (int p = 0; p < reference.mcp.pdf_count(s); ++p) {
        pools.mcp.LookupPdf(s, p, &out);
        reference.mcp.LookupPdf(s, p, &expected);
        same(out, expected);
        pools.f0.LookupPdf(s, p, &out);
        reference.f0.LookupPdf(s, p, &expected);
        same(out, expected);
        EXPECT_EQ(pools.f0.voicing.IsVoiced(s, p),
                  reference.f0.voicing.IsVoiced(s, p));
      }
      for (int p = 0; p < reference.durations.pdf_count(s); ++p) {
        pools.durations.LookupPdf(s, p, &out);
        reference.durations.LookupPdf(s, p, &expected);
        same(out, expected);
      }
    }
  }
}

TEST(CompactPdfPoolsTest, EachEncodingRoundTrips) {
  StandardPdfPools flexible;
  // A state with no PDFs puts the empty case through every encoding.
  FillWithCounts({3, 0, 4, 1, 2}, 6, &flexible);
  {
    LosslessPdfPools pools;
    ASSERT_TRUE(CompressPools(flexible, true, &pools));
    std::vector<OneDimPdf> out;
    // State 2 has 4 PDFs, so PDF 3 is its last, and index 5 is the last of its 6 dimensions.
    pools.mcp.LookupPdf(2, 3, &out);
    EXPECT_EQ(out[5].mean, flexible.mcp.densities[2][3][5].mean);
    ExpectLoadsLike(SavePools(pools, true), pools, true);
  }
  {
    QuantizedPdfPools<uint16_t> pools;
    ASSERT_TRUE(CompressPools(flexible, true, &pools));
    ExpectLoadsLike(SavePools(pools, true), pools, true);
  }
  {
    QuantizedPdfPools<uint8_t> pools;
    // The 8-bit encoding is also tried without the me stream.
    ASSERT_TRUE(CompressPools(flexible, false, &pools));
    ExpectLoadsLike(SavePools(pools, false), pools, false);
  }
}

TEST(QuantizedPdfPoolsTest, CodesStayNearTheirValues) {
  // Enough densities that every level gets values of its own.
  StandardPdfPools flexible;
  FillWithCounts(std::vector<int>(5, 400), 2, &flexible);
  QuantizedPdfPools<uint8_t> pools;
  ASSERT_TRUE(CompressPools(flexible, false, &pools));
  std::vector<OneDimPdf> out;
  for (int s = 0; s < 5; ++s) {
    for (int p = 0; p < 400; ++p) {
      pools.mcp.LookupPdf(s, p, &out);
      for (int d = 0; d < 2; ++d) {
        // 32 mean levels over [-2, 2] and 8 variance levels over [0, 1];
        // Lloyd-Max leaves some gaps wider than the even spacing.
        EXPECT_NEAR(out[d].mean, flexible.mcp.densities[s][p][d].mean, 0.15);
        EXPECT_NEAR(out[d].variance, flexible.mcp.densities[s][p][d].variance,
                    0.1);
      }
    }
  }
}

TEST(CompactPdfPoolsTest, MappedAndCopiedPoolsDifferOnlyInOwnership) {
  StandardPdfPools flexible;
  FillWithCounts({2, 3, 1}, 4, &flexible);
  QuantizedPdfPools<uint8_t> pools;
  ASSERT_TRUE(CompressPools(flexible, true, &pools));
  const std::string bytes = SavePools(pools, true);
  TestResource stdio(bytes, ResourceKind::kStdio);
  TestResource mapped(bytes, ResourceKind::kMapped);
  QuantizedPdfPools<uint8_t> copied;
  QuantizedPdfPools<uint8_t> in_place;
  ASSERT_TRUE(copied.Load(stdio.get(), true, false));
  ASSERT_TRUE(in_place.Load(mapped.get(), true, false));
  EXPECT_TRUE(copied.Equal(pools, 0.0f));
  LogCapture log;
  // The copy equals the pools it came from. Against the mapped load, the duration pool's owner
  // check fails first, and the pools-level comparison stops there.
  EXPECT_FALSE(copied.Equal(in_place, 0.0f));
  EXPECT_THAT(LogTexts(log, Error),
              ElementsAre("Memory owner mismatch!", "Durations differ"));
}

TEST(QuantizedPdfPoolsTest, BlockSizesAndPadding) {
  StandardPdfPools flexible;
  FillWithCounts({1, 1, 1, 1, 1}, 3, &flexible);
  QuantizedPdfPools<uint8_t> eight;
  QuantizedPdfPools<uint16_t> sixteen;
  ASSERT_TRUE(CompressPools(flexible, false, &eight));
  ASSERT_TRUE(CompressPools(flexible, false, &sixteen));
  // Five states of one 3-dimension PDF: 8-bit codes give 2 + 10 + 15 = 27 bytes and 16-bit codes
  // give 2 + 10 + 30 = 42. The encoded sizes add level tables after the padded codes: 508 = 28 +
  // 480 and 6188 = 44 + 6144.
  EXPECT_EQ(eight.mcp.CodePartSize(), 27);
  EXPECT_EQ(eight.mcp.EncodedSize(), 508);
  EXPECT_EQ(sixteen.mcp.CodePartSize(), 42);
  EXPECT_EQ(sixteen.mcp.EncodedSize(), 6188);
  const std::string bytes = SavePools(eight, false);
  const size_t mcp_start = 4 + eight.durations.EncodedSize();
  // Byte 27 of the mcp block is its first padding byte.
  EXPECT_EQ(bytes[mcp_start + 27], '\0');
  EXPECT_EQ(bytes.size(), mcp_start + 508 + eight.f0.EstimateSize());
}

// One pool block of one state with one code of dimension 1, its padding and
// levels whose means are 0, 1, ... and whose variances are 1000, 1001, ...
template <typename T>
std::string OneCodeBlock(T code) {
  PayloadBytes block;
  block.Add<uint16_t>(1).Add<uint16_t>(1).Add<T>(code);
  while (block.bytes().size() % 4 != 0) block.Add<uint8_t>(0);
  for (uint32_t i = 0; i < QuantizedPdfPool<T>::kMeanLevels; ++i) {
    block.Add<float>(i);
  }
  for (uint32_t i = 0; i < QuantizedPdfPool<T>::kVarianceLevels; ++i) {
    block.Add<float>(1000 + i);
  }
  return block.bytes();
}

TEST(QuantizedPdfPoolsTest, CodesSplitIntoMeanAndVarianceIndices) {
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(ResourceKindName(kind));
    std::vector<OneDimPdf> out;
    // With 32 mean and 8 variance levels, the 8-bit code 0xFF gives mean index 31 and variance
    // index 7. The 16-bit code 0x1234 gives mean index 0x12 = 18 and variance index 0x34 = 52,
    // which the level tables map to the expected values.
    TestResource eight_in(OneCodeBlock<uint8_t>(0xFF), kind);
    QuantizedPdfPool<uint8_t> eight;
    ASSERT_TRUE(eight.Load(eight_in.get(), 1, false));
    eight.LookupPdf(0, 0, &out);
    EXPECT_EQ(out[0].mean, 31.0f);
    EXPECT_EQ(out[0].variance, 1007.0f);
    TestResource sixteen_in(OneCodeBlock<uint16_t>(0x1234), kind);
    QuantizedPdfPool<uint16_t> sixteen;
    ASSERT_TRUE(sixteen.Load(sixteen_in.get(), 1, false));
    sixteen.LookupPdf(0, 0, &out);
    EXPECT_EQ(out[0].mean, 18.0f);
    EXPECT_EQ(out[0].variance, 1052.0f);
  }
}

TEST(CompactPdfPoolsTest, EmptyShapesLoad) {
  // No states: each block is only its dimension (and padding).
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(ResourceKindName(kind));
    StandardPdfPools flexible;
    FillWithCounts({}, 0, &flexible);
    QuantizedPdfPools<uint8_t> pools;
    ASSERT_TRUE(CompressPools(flexible, false, &pools));
    const std::string bytes = SavePools(pools, false);
    TestResource in(bytes, kind);
    QuantizedPdfPools<uint8_t> loaded;
    ASSERT_TRUE(loaded.Load(in.get(), false, true));
    EXPECT_EQ(loaded.num_states, 0);
    EXPECT_EQ(loaded.me_dimension, 0u);
    // Even with no states, the loaded pools report one F0 stream.
    EXPECT_EQ(loaded.f0_stream_count, 1u);
    // Dimension 0 with PDFs: codes and levels take no bytes.
    const std::string block =
        PayloadBytes().Add<uint16_t>(0).AddAll<uint16_t>({2, 3, 0}).bytes();
    TestResource block_in(block, kind);
    QuantizedPdfPool<uint16_t> pool;
    ASSERT_TRUE(pool.Load(block_in.get(), 3, false));
    EXPECT_EQ(pool.pdf_count(1), 3);
    EXPECT_EQ(pool.EncodedSize(), 8);
  }
}

TEST(CompactPdfPoolsTest, BadCountsAreRefused) {
  // Each case is a payload starting with the int32 state count, plus the exact error lines its
  // load must log. In the first case, 65536 states is one over kMaxStates despite the bytes after
  // it. In the second, a count of 60000 duration PDFs outruns the bytes left. In the voicing
  // cases, a specific line is logged before the pool-level line.
  const struct {
    const char* name;
    std::string payload;
    std::vector<std::string> errors;
  } cases[] = {
      {"65536 states",
       PayloadBytes().Add<int32_t>(65536).bytes() + std::string(300000, '\0'),
       {"hmm: Failed to load duration PDFs"}},
      {"PDFs beyond the payload",
       PayloadBytes()
           .Add<int32_t>(1)
           .AddAll<uint16_t>({1, 60000, 0, 0})
           .bytes(),
       {"hmm: Failed to load duration PDFs"}},
      {"voicing offsets beyond 16 bits",
       PayloadBytes()
               .Add<int32_t>(3)
               .AddAll<uint16_t>({0, 0, 0, 0})      // durations
               .AddAll<uint16_t>({0, 0, 0, 0})      // mcp
               .AddAll<uint16_t>({0, 65535, 1, 1})  // F0 of dimension 0
               .AddAll<uint32_t>({2049, 65537})
               .bytes() +
           std::string(2049 * 4, '\0'),
       {"Too many F0 densities for 16-bit voicing offsets: 65536",
        "hmm: Failed to load mixed F0 PDFs"}},
      {"too few voicing bits",
       PayloadBytes()
           .Add<int32_t>(1)
           .AddAll<uint16_t>({0, 0})
           .AddAll<uint16_t>({0, 0})
           .AddAll<uint16_t>({0, 40})
           .AddAll<uint32_t>({1, 32, 0})
           .bytes(),
       {"Voicing holds 32 bits for 40 F0 densities",
        "hmm: Failed to load mixed F0 PDFs"}},
  };
  // Both a copying resource and a memory-mapped resource must refuse each payload with the same
  // lines.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (ResourceKind kind : {ResourceKind::kStdio, ResourceKind::kMapped}) {
      LogCapture log;
      TestResource in(c.payload, kind);
      LosslessPdfPools pools;
      EXPECT_FALSE(pools.Load(in.get(), false, false));
      EXPECT_EQ(LogTexts(log, Error), c.errors);
    }
  }
}

template <typename Pools>
void ExpectEveryCutFails(bool has_me, std::vector<ResourceKind> kinds) {
  StandardPdfPools flexible;
  FillWithCounts({2, 1, 2}, 2, &flexible);
  Pools pools;
  ASSERT_TRUE(CompressPools(flexible, has_me, &pools));
  const std::string bytes = SavePools(pools, has_me);
  for (ResourceKind kind : kinds) {
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      LogCapture log;
      TestResource in(bytes.substr(0, cut), kind);
      Pools loaded;
      EXPECT_FALSE(loaded.Load(in.get(), has_me, false));
      const size_t errors = LogTexts(log, Error).size();
      // Every prefix shorter than the full payload must fail. Below 4 bytes, where even the state
      // count cannot be read, no error line is expected; from 4 bytes on, exactly one is expected.
      EXPECT_EQ(errors, cut < 4 ? 0u : 1u)
          << testing::PrintToString(LogTexts(log, Error));
    }
  }
}

TEST(CompactPdfPoolsTest, EveryCutFailsWithOneError) {
  const std::vector<ResourceKind> both = {ResourceKind::kStdio,
                                          ResourceKind::kMapped};
  ExpectEveryCutFails<LosslessPdfPools>(true, both);
  ExpectEveryCutFails<QuantizedPdfPools<uint8_t>>(true, both);
  // The 16-bit payload is mostly level tables, read as in the 8-bit one:
  // cut in memory only, to keep the test short.
  ExpectEveryCutFails<QuantizedPdfPools<uint16_t>>(false,
                                                   {ResourceKind::kMapped});
}

TEST(CompactPdfPoolsTest, ComparisonNamesThePool) {
  StandardPdfPools flexible;
  FillWithCounts({2, 3, 1}, 4, &flexible);
  QuantizedPdfPools<uint8_t> a;
  ASSERT_TRUE(CompressPools(flexible, true, &a));
  const std::string bytes = SavePools(a, true);
  std::string changed = bytes;
  // The first mcp code.
  const size_t mcp_codes = 4 + a.durations.EncodedSize() + 2 + 2 * 3;
  // Past the 4-byte state count and the duration block, the mcp block holds 2 bytes of dimension
  // and 2 bytes per count for its 3 states before the codes; the low bit of the first code is
  // flipped.
  changed[mcp_codes] = static_cast<char>(changed[mcp_codes] ^ 1);
  TestResource in_a(bytes, ResourceKind::kStdio);
  TestResource in_b(changed, ResourceKind::kStdio);
  QuantizedPdfPools<uint8_t> loaded_a;
  QuantizedPdfPools<uint8_t> loaded_b;
  ASSERT_TRUE(loaded_a.Load(in_a.get(), true, false));
  ASSERT_TRUE(loaded_b.Load(in_b.get(), true, false));
  LogCapture log;
  EXPECT_FALSE(loaded_a.Equal(loaded_b, 0.0f));
  EXPECT_THAT(LogTexts(log, Error), ElementsAre("Spectrum differs"));

  // A level moved by the tolerance still matches; by more it does not.
  std::string level_changed = bytes;
  // The first level float sits right after the padded mcp codes, so it starts 4 bytes plus the
  // duration block plus mcp PaddedSize bytes into the payload.
  const size_t level = 4 + a.durations.EncodedSize() + a.mcp.PaddedSize();
  float value;
  memcpy(&value, &level_changed[level], 4);
  value += 0.25f;
  memcpy(&level_changed[level], &value, 4);
  TestResource in_c(level_changed, ResourceKind::kStdio);
  QuantizedPdfPools<uint8_t> loaded_c;
  ASSERT_TRUE(loaded_c.Load(in_c.get(), true, false));
  EXPECT_TRUE(loaded_a.Equal(loaded_c, 0.25f));
  log.Clear();
  EXPECT_FALSE(loaded_a.Equal(loaded_c, 0.125f));
  const std::vector<std::string> errors = LogTexts(log, Error);
  ASSERT_EQ(errors.size(), 2u);
  // rfind(text, 0) == 0 checks only that the line starts with the codebook text; the pool's name
  // follows on its own line.
  EXPECT_EQ(errors[0].rfind("Quantized PDF codebook (id 0) mismatch", 0), 0u);
  EXPECT_EQ(errors[1], "Spectrum differs");

  // Lossless: a mean off by more than the tolerance.
  LosslessPdfPools lossless;
  LosslessPdfPools other;
  ASSERT_TRUE(CompressPools(flexible, true, &lossless));
  // Changing one me mean by 1.0 exceeds the 0.5 tolerance, so Equal logs the lossless means line
  // and then the me pool's line.
  flexible.me.densities[1][2][0].mean += 1.0f;
  ASSERT_TRUE(CompressPools(flexible, true, &other));
  log.Clear();
  EXPECT_FALSE(lossless.Equal(other, 0.5f));
  const std::vector<std::string> lossless_errors = LogTexts(log, Error);
  ASSERT_EQ(lossless_errors.size(), 2u);
  EXPECT_EQ(lossless_errors[0].rfind("PDF mismatch for means", 0), 0u);
  EXPECT_EQ(lossless_errors[1], "Mixed excitation differs");
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
