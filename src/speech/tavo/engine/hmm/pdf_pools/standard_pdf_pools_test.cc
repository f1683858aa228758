/*
 * Exercises StandardPdfPools through payloads built byte by byte with PayloadBytes. It covers the
 * saved layout of each pool, shape checks on save, loading with zero states, F0 voicing from
 * weights, round trips, truncated and oversized inputs, and the log lines of failed comparisons.
 * Most tests fill pools with FillSyntheticPools and capture errors with LogCapture, so they check
 * both the result and exactly which lines were logged.
 */
#include "speech/tavo/engine/hmm/pdf_pools/standard_pdf_pools.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;

TEST(StandardPdfPoolsTest, DurationsArePdfMajorStateMinor) {
  StandardPdfPools pools;
  pools.num_states = 2;
  // Durations hold 2 states with 2 one-dimensional PDFs each, as (mean, variance) pairs. Mcp gives
  // state 0 one 2-dimensional PDF and state 1 none. F0 gives state 1 one voiced single-stream
  // density.
  ASSERT_TRUE(FillPool(1, {{{{1, 10}}, {{2, 20}}}, {{{3, 30}}, {{4, 40}}}},
                       &pools.durations));
  ASSERT_TRUE(FillPool(2, {{{{5, 50}, {6, 60}}}, {}}, &pools.mcp));
  ASSERT_TRUE(FillF0Pool(1, {{}, {{{{7, 70}}, true, 1}}}, false, &pools.f0));
  // The layout is: state count, duration PDF count, duration values PDF-major and state-minor,
  // then mcp dimension, counts {1, 0} and means-then-variances. After that come the F0 stream
  // count, counts {0, 1} and mean, variance, voiced weight 1, unvoiced weight 0.
  const std::string expected = PayloadBytes()
                                   .Add<int32_t>(2)
                                   .Add<int32_t>(2)
                                   .AddAll<float>({1, 3, 10, 30, 2, 4, 20, 40})
                                   .Add<uint32_t>(2)
                                   .AddAll<int32_t>({1, 0})
                                   .AddAll<float>({5, 6, 50, 60})
                                   .Add<uint32_t>(1)
                                   .AddAll<int32_t>({0, 1})
                                   .AddAll<float>({7, 70, 1, 0})
                                   .bytes();
  EXPECT_EQ(SavePools(pools, false), expected);
}

TEST(StandardPdfPoolsTest, SaveRefusesPoolsOfAnotherShape) {
  SyntheticPoolShape shape;
  StandardPdfPools pools;
  FillSyntheticPools(shape, &pools);
  // One state more than the pools hold makes HasShape fail on the first save.
  pools.num_states = 6;
  LogCapture log;
  bool ok = true;
  WriteToBytes([&](FileResource* file) { return pools.Save(file, true); }, &ok);
  EXPECT_FALSE(ok);
  pools.num_states = 5;
  // Dropping one entry leaves that PDF one dimension short, which fails the second save.
  pools.mcp.densities[2][1].pop_back();
  WriteToBytes([&](FileResource* file) { return pools.Save(file, true); }, &ok);
  EXPECT_FALSE(ok);
  // Each refused save is expected to log exactly one line.
  EXPECT_EQ(LogTexts(log, Error).size(), 2u);
}

TEST(StandardPdfPoolsTest, NoStatesLoadsEmptyPools) {
  for (bool has_me : {false, true}) {
    PayloadBytes payload;
    // States 0, duration PDF count 2, mcp dimension 40, an optional me dimension 5, and F0 stream
    // count 1. With no states, no counts or floats follow any of them.
    payload.Add<int32_t>(0).Add<int32_t>(2).Add<uint32_t>(40);
    if (has_me) payload.Add<uint32_t>(5);
    payload.Add<uint32_t>(1);
    TestResource in(payload.bytes(), ResourceKind::kMapped);
    StandardPdfPools pools;
    ASSERT_TRUE(pools.Load(in.get(), has_me, false));
    // Every byte is consumed, even though no densities are read.
    EXPECT_EQ(in.get()->Tell(), static_cast<int64_t>(payload.bytes().size()));
    EXPECT_EQ(pools.mcp_dimension, 40u);
    EXPECT_EQ(pools.me_dimension, has_me ? 5u : 0u);
    EXPECT_TRUE(pools.durations.densities.empty());
  }
}

// One state, one F0 density of one regular stream with the given weights,
// or a GTD density of three streams with the given unvoiced weight.
std::string F0Payload(bool gtd, std::vector<float> weights, uint32_t streams) {
  PayloadBytes payload;
  // Fields in order: 1 state, 0 duration PDFs, mcp dimension 1, 0 mcp PDFs, then the F0 stream
  // count and 1 F0 density.
  payload.Add<int32_t>(1).Add<int32_t>(0).Add<uint32_t>(1).Add<int32_t>(0);
  payload.Add<uint32_t>(streams).Add<int32_t>(1);
  if (gtd) {
    // GTD means and variances are simply 0, 1, 2 and so on. Only the trailing weight matters to
    // these cases.
    for (uint32_t k = 0; k < 2 * streams; ++k) payload.Add<float>(k);
  } else {
    payload.AddAll<float>({4.5f, 0.1f});
  }
  payload.AddAll(weights);
  return payload.bytes();
}

TEST(StandardPdfPoolsTest, F0WeightsDecideVoicing) {
  const struct {
    const char* name;
    bool gtd;
    std::vector<float> weights;
    uint32_t streams;
    bool ok;
    bool voiced;
    float voiced_weight;
    std::vector<std::string> errors;
  } cases[] = {
      {"0.6/0.4", false, {0.6f, 0.4f}, 1, true, true, 0.6f, {}},
      {"0.5/0.5", false, {0.5f, 0.5f}, 1, true, false, 0.5f, {}},
      {"0.3/0.6",
       false,
       {0.3f, 0.6f},
       1,
       false,
       false,
       0,
       {"hmm: Failed to load mixed F0 PDFs"}},
      {"-0.01/1.01",
       false,
       {-0.01f, 1.01f},
       1,
       false,
       false,
       0,
       {"hmm: Failed to load mixed F0 PDFs"}},
      {"NaN",
       false,
       {std::nanf(""), 0.5f},
       1,
       false,
       false,
       0,
       {"hmm: Failed to load mixed F0 PDFs"}},
      {"GTD 0.5", true, {0.5f}, 3, true, true, 0, {}},
      {"GTD 0.51", true, {0.51f}, 3, true, false, 0, {}},
      {"GTD of two streams",
       true,
       {0.5f},
       2,
       false,
       false,
       0,
       {"hmm: Expecting GTD F0 distribution",
        "hmm: Failed to load mixed F0 PDFs"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    TestResource in(F0Payload(c.gtd, c.weights, c.streams),
                    ResourceKind::kStdio);
    StandardPdfPools pools;
    EXPECT_EQ(pools.Load(in.get(), false, c.gtd), c.ok);
    EXPECT_EQ(LogTexts(log, Error), c.errors);
    if (!c.ok) continue;
    const F0Pdf& pdf = pools.f0.densities[0][0];
    EXPECT_EQ(pdf.voiced, c.voiced);
    EXPECT_EQ(pdf.voiced_weight, c.voiced_weight);
    // A GTD load is expected to leave the pools' stream count at 1, even though three streams are
    // read.
    EXPECT_EQ(pools.f0_stream_count, c.gtd ? 1u : c.streams);
  }
}

TEST(StandardPdfPoolsTest, SaveAndLoadRoundTrip) {
  for (bool gtd : {false, true}) {
    SyntheticPoolShape shape;
    StandardPdfPools pools;
    FillSyntheticPools(shape, &pools);
    pools.f0.gtd_form = gtd;
    // The GTD form here is saved with a single F0 stream count at the pools level, matching what a
    // GTD load yields.
    if (gtd) pools.f0_stream_count = 1;
    const std::string bytes = SavePools(pools, true);
    for (ResourceKind kind : kAllResourceKinds) {
      SCOPED_TRACE(std::string(ResourceKindName(kind)) + (gtd ? " gtd" : ""));
      TestResource in(bytes, kind);
      StandardPdfPools loaded;
      ASSERT_TRUE(loaded.Load(in.get(), true, gtd));
      EXPECT_EQ(in.get()->Tell(), static_cast<int64_t>(bytes.size()));
      EXPECT_TRUE(loaded.Equal(pools, 0.0f));
      // The 50 entries are replaced by the lookup, which leaves exactly mcp_dimension entries.
      std::vector<OneDimPdf> out(50);
      loaded.mcp.LookupPdf(2, 1, &out);
      ASSERT_EQ(out.size(), shape.mcp_dimension);
      EXPECT_EQ(out[3].mean, pools.mcp.densities[2][1][3].mean);
      // Weights come back as 1 or 0, or not at all in the GTD form.
      EXPECT_EQ(loaded.f0.densities[1][0].voiced_weight,
                gtd ? 0.0f : (pools.f0.densities[1][0].voiced ? 1.0f : 0.0f));
    }
  }
}

TEST(StandardPdfPoolsTest, EveryCutFailsWithOneError) {
  SyntheticPoolShape shape;
  shape.num_states = 2;
  shape.mcp_dimension = 2;
  shape.pdfs_per_state = 2;
  StandardPdfPools pools;
  FillSyntheticPools(shape, &pools);
  const std::string bytes = SavePools(pools, true);
  for (ResourceKind kind : {ResourceKind::kStdio, ResourceKind::kMapped}) {
    // Every prefix of a valid payload, from empty to one byte short, must fail.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      LogCapture log;
      TestResource in(bytes.substr(0, cut), kind);
      StandardPdfPools loaded;
      EXPECT_FALSE(loaded.Load(in.get(), true, false));
      // An unreadable state count fails silently; the voice logs its line.
      EXPECT_EQ(LogTexts(log, Error).size(), cut < 4 ? 0u : 1u);
    }
  }
}

TEST(StandardPdfPoolsTest, CountsBeyondThePayloadAreRefused) {
  const int32_t huge = std::numeric_limits<int32_t>::max();
  const struct {
    const char* name;
    std::string payload;
    const char* error;
  } cases[] = {
      {"state count", PayloadBytes().Add<int32_t>(huge).Add<int32_t>(0).bytes(),
       "hmm: Failed to load duration PDFs"},
      {"duration PDFs",
       PayloadBytes().AddAll<int32_t>({1, huge, 0, 0, 0, 0}).bytes(),
       "hmm: Failed to load duration PDFs"},
      {"negative duration PDFs",
       PayloadBytes().AddAll<int32_t>({0, -1, 0, 0}).bytes(),
       "hmm: Failed to load duration PDFs"},
      {"mcp PDFs",
       PayloadBytes().AddAll<int32_t>({1, 0, 4, huge, 0, 0}).bytes(),
       "hmm: Failed to load cepstra PDFs"},
      {"negative mcp PDFs",
       PayloadBytes().AddAll<int32_t>({1, 0, 4, -2, 0, 0}).bytes(),
       "hmm: Failed to load cepstra PDFs"},
      {"mcp dimension",
       PayloadBytes().AddAll<int32_t>({1, 0, -1, 1000, 0, 0}).bytes(),
       "hmm: Failed to load cepstra PDFs"},
      {"dimension 0, many PDFs",
       PayloadBytes().AddAll<int32_t>({1, 0, 0, huge, 0, 0}).bytes(),
       "hmm: Failed to load cepstra PDFs"},
      {"F0 streams",
       PayloadBytes().AddAll<int32_t>({1, 0, 0, 0, -1, 1, 0, 0}).bytes(),
       "hmm: Failed to load mixed F0 PDFs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    TestResource in(c.payload, ResourceKind::kMapped);
    StandardPdfPools pools;
    EXPECT_FALSE(pools.Load(in.get(), false, false));
    EXPECT_THAT(LogTexts(log, Error), ElementsAre(c.error));
  }
  // A negative state count fails without a line.
  LogCapture log;
  TestResource in(PayloadBytes().Add<int32_t>(-1).bytes(),
                  ResourceKind::kMapped);
  StandardPdfPools pools;
  EXPECT_FALSE(pools.Load(in.get(), false, false));
  EXPECT_TRUE(log.lines().empty());
}

TEST(StandardPdfPoolsTest, ComparisonReportsTheFirstDifference) {
  SyntheticPoolShape shape;
  StandardPdfPools a;
  FillSyntheticPools(shape, &a);
  const auto make_b =
      [&](const std::function<void(StandardPdfPools*)>& change) {
        auto b = std::make_unique<StandardPdfPools>();
        FillSyntheticPools(shape, b.get());
        change(b.get());
        return b;
      };
  const struct {
    const char* name;
    std::function<void(StandardPdfPools*)> change;
    float tolerance;
    std::vector<std::string> errors;
  } cases[] = {
      {"mean off by the tolerance",
       [](StandardPdfPools* p) { p->mcp.densities[0][0][0].mean += 0.25f; },
       0.25f,
       {}},
      {"mean off by more",
       [](StandardPdfPools* p) { p->mcp.densities[3][0][0].mean += 0.5f; },
       0.25f,
       {"PDF mismatch for means: (this %f) vs (other %f) [tolerance: %f]",
        "PDFs for dimension 3 differ", "Spectrum differs"}},
      {"NaN variance",
       [](StandardPdfPools* p) {
         p->durations.densities[1][2][0].variance = std::nanf("");
       },
       100.0f,
       {"PDF mismatch for variances: (this %f) vs (other %f) [tolerance: %f]",
        "PDFs for dimension 1 differ", "Durations differ"}},
      {"voicing",
       [](StandardPdfPools* p) {
         p->f0.densities[2][1].voiced = !p->f0.densities[2][1].voiced;
       },
       0.0f,
       {"PDFs for dimension 2 differ", "F0 differs"}},
      {"states",
       [](StandardPdfPools* p) { p->num_states = 4; },
       0.0f,
       {"Different number of states: (this 5) vs (other 4)"}},
      {"me dimension",
       [](StandardPdfPools* p) { p->me.set_dimension(3); },
       0.0f,
       {"Vector dimensions differ: 2 vs 3", "Mixed excitation differs"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = make_b(c.change);
    LogCapture log;
    EXPECT_EQ(a.Equal(*b, c.tolerance), c.errors.empty());
    std::vector<std::string> errors = LogTexts(log, Error);
    // The PDF lines carry numbers; compare their formats' fixed parts.
    for (size_t i = 0; i < errors.size() && i < c.errors.size(); ++i) {
      const std::string& expected = c.errors[i];
      if (expected.find("%f") != std::string::npos) {
        EXPECT_EQ(errors[i].substr(0, 20), expected.substr(0, 20));
        errors[i] = expected;
      }
    }
    EXPECT_EQ(errors, c.errors);
  }
  LogCapture log;
  StandardPdfPools other_states;
  other_states.num_states = 1;
  // A state-count mismatch is found before any pool is compared.
  EXPECT_FALSE(a.Equal(other_states, 0.0f));
  EXPECT_EQ(log.lines().size(), 1u);  // No progress line before it.
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
