/*
 * Tests the converter end to end. Each case writes a small synthetic source, reads it back with
 * ReadHtsVoice and converts it into a byte string. It then loads those bytes the way the
 * synthesizer does and compares pools, GV models and tree answers with a freshly read copy of the
 * same source. TestRewriter makes chosen questions never true, or refuses one, to drive the
 * node-removal and error paths. A fresh copy is needed for comparison because conversion moves the
 * trees out of the source it converts.
 */
#include "speech/tavo/voice_build/hts_voice_converter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/tree_agreement_for_test.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"
#include "speech/tavo/voice_build/hts_voice_for_test.h"
#include "speech/tavo/voice_build/mel_cepstrum_conversion_matrix.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace {

using hmm::ResourceKind;
using hmm::TestResource;
using ::testing::HasSubstr;
using Flexible = hmm::SpecializedHmmVoiceBase<hmm::StandardHmmVoiceTraits>;

// EXPECT is used rather than ASSERT so the helper can return a value; a parse failure fails the
// test but still returns what was read.
HtsVoiceSource Read(const HtsSourceArrays& arrays) {
  HtsVoiceSource source;
  EXPECT_TRUE(ReadHtsVoice(WriteHtsSource(arrays), &source));
  return source;
}

// The converted voice's bytes; empty when the conversion fails.
std::string Convert(const HtsSourceArrays& arrays,
                    const ConversionOptions& options,
                    QuestionRewriter* rewriter,
                    ConversionReport* report = nullptr) {
  HtsVoiceSource source = Read(arrays);
  ConversionReport local;
  bool ok = false;
  // WriteToBytes reports the callback's result through ok, and the bytes of a failed conversion
  // are discarded, so callers test for emptiness. The local report is used when the caller passes
  // none.
  const std::string bytes = hmm::WriteToBytes(
      [&](FileResource* file) {
        return ConvertHtsVoice(options, rewriter, &source, file,
                               report != nullptr ? report : &local);
      },
      &ok);
  return ok ? bytes : std::string();
}

// Members are destroyed in reverse order, so the voice goes before the resource it was loaded
// from.
struct Loaded {
  std::unique_ptr<TestResource> resource;
  std::unique_ptr<hmm::HmmVoice> voice;
};

// Voice-info line, factory and Load as the synthesizer runs them.
Loaded LoadVoice(const std::string& bytes, ResourceKind kind) {
  Loaded loaded;
  loaded.resource = std::make_unique<TestResource>(bytes, kind);
  FileResource* file = loaded.resource->get();
  // An unrecognised voice-info line, a failed Make or a failed Load all leave voice null, so
  // callers check only voice.
  if (VoiceInfo().Load(file) == VoiceInfo::kUnknown) return loaded;
  std::unique_ptr<hmm::HmmVoice> voice(
      hmm::AbstractVoiceFactory<hmm::SpecializedHmmVoice>::Make(file));
  if (voice != nullptr && voice->Load(file, nullptr)) {
    loaded.voice = std::move(voice);
  }
  return loaded;
}

// The PDF the source's tree of `stream` gives, state by state.
unsigned int SourcePdf(const HtsVoiceSource& source, hmm::ModelType stream,
                       const std::string& label, unsigned short state) {
  // Any stream other than MCP or LF0 selects the duration trees.
  const hmm::RegularDecisionTreeSet* set =
      stream == hmm::MCP   ? source.mcp.trees.get()
      : stream == hmm::LF0 ? source.lf0.trees.get()
                           : source.duration_trees.get();
  hmm::RegularDecisionTreeRegistry unused;
  unsigned int pdf = 0;
  EXPECT_TRUE(set->FindPdfId(unused, label, state, pdf));
  return pdf;
}

// Empties the patterns of the listed questions; refuses `refused`.
class TestRewriter : public QuestionRewriter {
 public:
  // never_true names the questions to be rewritten to no pattern; a name equal to refused makes
  // Rewrite fail.
  TestRewriter(std::set<std::string> never_true, std::string refused = "")
      : never_true_(std::move(never_true)), refused_(std::move(refused)) {}
  bool Rewrite(const std::string& name,
               const std::vector<std::string>& patterns,
               std::vector<std::string>* out) override {
    if (name == refused_) return false;
    out->clear();
    // All other questions keep their patterns unchanged.
    if (never_true_.count(name) == 0) *out = patterns;
    return true;
  }

 private:
  std::set<std::string> never_true_;
  std::string refused_;
};

TEST(HtsVoiceConverterTest, WrittenVoiceLoadsAndAnswersAsTheSource) {
  IdentityQuestionRewriter identity;
  ConversionReport report;
  const std::string bytes =
      Convert(SmallHtsSource(), ConversionOptions(), &identity, &report);
  ASSERT_FALSE(bytes.empty());
  // The source's 160 samples at 32000 Hz become 80 at the default 16000 Hz. With the identity
  // rewriter nothing is removed, so the counts are the source's: 3 duration densities and 4 mcp
  // densities in each of 5 states.
  EXPECT_EQ(report.frame_period, 80);
  EXPECT_EQ(report.duration_pdfs, 3);
  EXPECT_EQ(report.mcp_pdfs, std::vector<int>(5, 4));
  EXPECT_EQ(report.mcp_gv_leaf, 2);  // 11 syllables: not 9 or fewer.
  EXPECT_EQ(report.lf0_gv_leaf, 1);
  EXPECT_LT(report.distance_mean_db, 1.5);
  EXPECT_LT(report.distance_max_db, 4.0);

  const HtsVoiceSource source = Read(SmallHtsSource());
  Loaded loaded = LoadVoice(bytes, ResourceKind::kStdio);
  ASSERT_NE(loaded.voice, nullptr);
  const auto& voice = dynamic_cast<const Flexible&>(*loaded.voice);
  EXPECT_EQ(voice.sample_rate(), 16000u);
  EXPECT_EQ(voice.frame_period(), 80u);
  EXPECT_EQ(voice.checksum(), source.checksum);
  EXPECT_FALSE(voice.has_mixed_excitation());
  const hmm::StandardPdfPools& pools = voice.pdf_pools();
  // 3 windows × (24 + 1) coefficients = 75.
  EXPECT_EQ(pools.mcp_dimension, 75u);
  EXPECT_EQ(pools.f0_stream_count, 3u);
  // Durations: state s of density p is the source's mean s and variance s.
  EXPECT_EQ(pools.durations.densities[3][1][0].mean,
            source.durations.pdf(0, 1)[3]);
  // The 5 state means come first, so state 3's variance follows at index 5 + 3.
  EXPECT_EQ(pools.durations.densities[3][1][0].variance,
            source.durations.pdf(0, 1)[5 + 3]);
  // Log F0: voicing from the weight, every window's mean and variance.
  EXPECT_FALSE(pools.f0.densities[0][0].voiced);
  // Nothing was dropped, so pool index 2 is source density pdf(0, 2); with 3 windows, [5] is
  // window 2's variance.
  EXPECT_TRUE(pools.f0.densities[0][2].voiced);
  EXPECT_EQ(pools.f0.densities[0][2].streams[1].mean,
            source.lf0.pdfs.pdf(0, 2)[1]);
  EXPECT_EQ(pools.f0.densities[0][2].streams[2].variance,
            source.lf0.pdfs.pdf(0, 2)[5]);
  // Every variance stays non-negative.
  for (const auto& state : pools.mcp.densities) {
    for (const auto& pdf : state) {
      for (const hmm::OneDimPdf& value : pdf) ASSERT_GE(value.variance, 0.0f);
    }
  }
  // GV: (T∘T)·m of the reference sentence's density.
  MelCepstrumConversionMatrix matrix;
  // The source shape is 45 coefficients (order 44), warping 0.45 and 32000 Hz, while the target is
  // the default options; GV leaf 2 is pdf(0, 1).
  ASSERT_TRUE(matrix.Init({44, 0.45, 32000}, {24, 0.42, 16000}));
  const float* gv = source.mcp.gv_pdfs.pdf(0, 1);
  const std::vector<double> expected =
      matrix.Apply(std::vector<double>(gv, gv + 45), 2);
  const auto& gv_model = *voice.gv_models().at(hmm::MCP);
  ASSERT_EQ(gv_model.mean.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_DOUBLE_EQ(gv_model.mean[i], expected[i]);
  // The lf0 GV mean is copied unconverted.
  EXPECT_EQ(voice.gv_models().at(hmm::LF0)->mean[0], 0.04f);

  // Trees: every (label, state) gives the source's leaf.
  for (hmm::ModelType stream : {hmm::MCP, hmm::LF0, hmm::DUR}) {
    const hmm::RegularDecisionTreeSet* set = voice.tree_registry().Find(stream);
    ASSERT_NE(set, nullptr);
    // Duration trees are asked only for state 0; the other streams for 5 states.
    const unsigned short states = stream == hmm::DUR ? 1 : 5;
    for (unsigned short state = 0; state < states; ++state) {
      for (const std::string& label : HtsTestLabels()) {
        unsigned int pdf = 0;
        ASSERT_TRUE(set->FindPdfId(voice.tree_registry(), label, state, pdf));
        // The identity conversion removes nothing, so renumbering keeps every id, and the
        // converted trees must give exactly the source's ids.
        ASSERT_EQ(pdf, SourcePdf(source, stream, label, state))
            << label << " state " << state;
      }
    }
  }

  // Re-encoded lossless and read mapped, it answers alike.
  hmm::SpecializedHmmVoice<hmm::BinaryHmmVoiceTraits> lossless;
  // A further round trip through the binary traits and a mapped resource checks that the converted
  // trees survive re-encoding.
  ASSERT_TRUE(lossless.CompressFrom(voice));
  bool ok = false;
  const std::string lossless_bytes = hmm::WriteToBytes(
      [&](FileResource* file) { return lossless.Save(file); }, &ok);
  ASSERT_TRUE(ok);
  Loaded mapped = LoadVoice(lossless_bytes, ResourceKind::kMapped);
  ASSERT_NE(mapped.voice, nullptr);
  const auto& binary = dynamic_cast<
      const hmm::SpecializedHmmVoiceBase<hmm::BinaryHmmVoiceTraits>&>(
      *mapped.voice);
  hmm::ExpectSameAnswers(voice.tree_registry(), binary.tree_registry(),
                         HtsTestLabels());
}

// With the target equal to the source (order 44, warping 0.45, 32000 Hz), the pools must match the
// source densities within float tolerance, and the frame period stays 160.
TEST(HtsVoiceConverterTest, SameRateWarpingAndOrderKeepThePools) {
  IdentityQuestionRewriter identity;
  ConversionOptions same;
  same.order = 44;
  same.alpha = 0.45;
  same.sample_rate = 32000;
  ConversionReport report;
  Loaded loaded = LoadVoice(Convert(SmallHtsSource(), same, &identity, &report),
                            ResourceKind::kMapped);
  ASSERT_NE(loaded.voice, nullptr);
  EXPECT_EQ(report.frame_period, 160);
  EXPECT_LT(report.distance_max_db, 1e-3);
  const auto& pools = dynamic_cast<const Flexible&>(*loaded.voice).pdf_pools();
  const HtsVoiceSource source = Read(SmallHtsSource());
  // 3 windows × 45 = 135, and each source density's variances start at offset 135.
  ASSERT_EQ(pools.mcp_dimension, 135u);
  for (int s = 0; s < 5; ++s) {
    ASSERT_EQ(pools.mcp.num_pdfs(s), 4u);
    for (int p = 0; p < 4; ++p) {
      const float* pdf = source.mcp.pdfs.pdf(s, p);
      for (int d = 0; d < 135; ++d) {
        const hmm::OneDimPdf& value = pools.mcp.densities[s][p][d];
        ASSERT_NEAR(value.mean, pdf[d], 1e-5 + 1e-5 * std::fabs(pdf[d]));
        ASSERT_NEAR(value.variance, pdf[135 + d], 1e-6 * pdf[135 + d]);
      }
    }
  }
}

TEST(HtsVoiceConverterTest, NeverTrueQuestionsTakeTheNoBranch) {
  TestRewriter rewriter({"C-i", "C-Voiced"});
  ConversionReport report;
  const std::string bytes =
      Convert(SmallHtsSource(), ConversionOptions(), &rewriter, &report);
  ASSERT_FALSE(bytes.empty());
  // C-i once in every mcp tree; C-Voiced at the lf0 roots and in dur.
  EXPECT_EQ(report.nodes_removed, 5 + 5 + 1);
  // Two names are never true, and each is counted once however many nodes ask it.
  EXPECT_EQ(report.never_true, 2);
  // Left unnamed: mcp 2 (C-i yes), lf0 2 and 3 (below C-Voiced yes), dur 2.
  EXPECT_EQ(report.mcp_pdfs, std::vector<int>(5, 3));
  EXPECT_EQ(report.lf0_pdfs, std::vector<int>(5, 1));
  EXPECT_EQ(report.duration_pdfs, 2);
  // One mcp density per state (5 × 1), two lf0 densities per state (5 × 2) and one duration
  // density are dropped: 16 in all.
  EXPECT_EQ(report.densities_dropped, 5 + 10 + 1);
  Loaded loaded = LoadVoice(bytes, ResourceKind::kStdio);
  ASSERT_NE(loaded.voice, nullptr);
  const auto& voice = dynamic_cast<const Flexible&>(*loaded.voice);
  const auto& trees = voice.tree_registry();
  EXPECT_EQ(trees.Find(hmm::MCP)->questions_.Find("C-i"), nullptr);
  EXPECT_EQ(voice.pdf_pools().mcp.num_pdfs(0), 3u);
  EXPECT_EQ(voice.pdf_pools().f0.num_pdfs(0), 1u);
  EXPECT_EQ(voice.pdf_pools().durations.num_pdfs(0), 2u);

  // The same densities, as the identity conversion writes them.
  IdentityQuestionRewriter identity;
  Loaded whole =
      LoadVoice(Convert(SmallHtsSource(), ConversionOptions(), &identity),
                ResourceKind::kStdio);
  ASSERT_NE(whole.voice, nullptr);
  const hmm::StandardPdfPools& all =
      dynamic_cast<const Flexible&>(*whole.voice).pdf_pools();
  const HtsVoiceSource source = Read(SmallHtsSource());
  // Index 0 is unused because new ids start at 1. Old mcp density 2 was dropped, so new 1 is old
  // 1, new 2 is old 3 and new 3 is old 4.
  const unsigned int mcp_old[] = {0, 1, 3, 4};  // New id → old id.
  const unsigned int duration_old[] = {0, 1, 3};
  for (const std::string& label : HtsTestLabels()) {
    const bool centre_i = label.find("-i+") != std::string::npos;
    for (unsigned short state = 0; state < 5; ++state) {
      unsigned int pdf = 0;
      ASSERT_TRUE(trees.Find(hmm::MCP)->FindPdfId(trees, label, state, pdf));
      ASSERT_LT(pdf, 4u);
      // Labels with a centre i now take the "no" branch of the removed C-i node and land on old
      // density 4; every other label reaches the source's leaf.
      EXPECT_EQ(mcp_old[pdf],
                centre_i ? 4u : SourcePdf(source, hmm::MCP, label, state))
          << label;
      // Pool index is id - 1. Dimension 7 is compared between the pruned voice and the full
      // identity voice, so each surviving density must equal the one it was renumbered from.
      EXPECT_EQ(voice.pdf_pools().mcp.densities[state][pdf - 1][7].mean,
                all.mcp.densities[state][mcp_old[pdf] - 1][7].mean);
      ASSERT_TRUE(trees.Find(hmm::LF0)->FindPdfId(trees, label, state, pdf));
      // Below the removed C-Voiced roots, one lf0 density is left, so every label and state gets
      // id 1.
      EXPECT_EQ(pdf, 1u) << label;
    }
    unsigned int pdf = 0;
    ASSERT_TRUE(trees.Find(hmm::DUR)->FindPdfId(trees, label, 0, pdf));
    ASSERT_LT(pdf, 3u);
    // duration_old[0] is unused. Once C-Voiced is never true, sil labels reach old density 1 and
    // all others old density 3.
    EXPECT_EQ(duration_old[pdf],
              label.find("-sil+") != std::string::npos ? 1u : 3u)
        << label;
  }
  // The compact form takes the rewritten trees too.
  hmm::SpecializedHmmVoice<hmm::BinaryHmmVoiceTraits> lossless;
  // Binary compression must also accept trees whose nodes and leaves were renumbered.
  EXPECT_TRUE(lossless.CompressFrom(*loaded.voice));
}

TEST(HtsVoiceConverterTest, RefusesWithAMessageAndWritesNothing) {
  struct Case {
    const char* name;
    HtsSourceArrays arrays;
    std::string refused_question;
    const char* message;
  };
  HtsSourceArrays fraction = SmallHtsSource();
  // 161 × 16000 / 32000 = 80.5, which is not a whole number of samples.
  SetHeaderLine(&fraction.global_lines, "FRAME_PERIOD", "161");
  HtsSourceArrays differing = SmallHtsSource();
  const std::string from = "QS C-a { \"*-a+*\" }";
  // C-a in the duration block gains a pattern, so it no longer matches the C-a the mcp block
  // cached first.
  differing.duration_tree.replace(differing.duration_tree.find(from),
                                  from.size(),
                                  "QS C-a { \"*-a+*\",\"*-u+*\" }");
  const Case cases[] = {
      {"frame period fraction", fraction, "", "FRAME_PERIOD"},
      {"question differs between blocks", differing, "", "\"C-a\""},
      {"rewriter refuses", SmallHtsSource(), "R-sil", "\"R-sil\""},
  };
  for (const Case& c : cases) {
    TestRewriter rewriter({}, c.refused_question);
    LogCapture log;
    EXPECT_TRUE(Convert(c.arrays, ConversionOptions(), &rewriter).empty())
        << c.name;
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_THAT(errors[0], HasSubstr(c.message)) << c.name;
  }
  // Patterns in another order are the same question.
  HtsSourceArrays reordered = SmallHtsSource();
  const std::string voiced =
      "QS C-Voiced { \"*-a+*\",\"*-i+*\",\"*-u+*\",\"*-m+*\" }";
  // The lf0 block's C-Voiced is reordered while the duration block keeps the original order, so
  // conversion succeeds only because patterns are compared sorted.
  reordered.lf0.tree.replace(
      reordered.lf0.tree.find(voiced), voiced.size(),
      "QS C-Voiced { \"*-m+*\",\"*-u+*\",\"*-i+*\",\"*-a+*\" }");
  IdentityQuestionRewriter identity;
  EXPECT_FALSE(Convert(reordered, ConversionOptions(), &identity).empty());
}

}  // namespace
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech
