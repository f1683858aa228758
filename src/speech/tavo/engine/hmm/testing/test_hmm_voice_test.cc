/*
 * Checks the generated voice end to end. The voice is written to bytes, read back section by
 * section from a misaligned buffer, and then tested for determinism, spectral shape, agreement
 * between regular and compiled trees, and the densities its trees pick for a real utterance. Each
 * later reader in LoadVoice takes stream and excitation facts from the header loaded first.
 */
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"

#include <cmath>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/io_section_tags.h"
#include "speech/tavo/engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/tree_agreement_for_test.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

std::string VoiceBytes(const TestHmmVoiceOptions& options) {
  bool ok = false;
  const std::string bytes = WriteToBytes(
      [&](FileResource* file) { return WriteTestHmmVoice(options, file); },
      &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

// The voice read back section by section, in file order.
struct LoadedVoice {
  BaseSectionsVoice base;
  RegularDecisionTreeRegistry trees;
  StandardPdfPools pools;
};

bool LoadVoice(const std::string& bytes, LoadedVoice* voice) {
  // The misaligned buffer makes every reader handle data whose first byte lies 2 bytes past a
  // 4-byte boundary.
  TestResource resource(bytes, ResourceKind::kMappedMisaligned);
  FileResource* file = resource.get();
  std::string next;
  // Order matters here: trees need the header's model types, and pools need its mixed-excitation
  // and F0 settings. The && chain stops at the first failure, and the tag left after the
  // regression classes must close the voice.
  return VoiceInfo().Load(file) == VoiceInfo::kHmm &&
         ExpectOpenTag(file, "BRASK-HMM-VOICE") &&
         voice->base.LoadHeader(file) &&
         voice->trees.Load(file, voice->base.model_types()) &&
         ExpectOpenTag(file, "MODELS") &&
         voice->pools.Load(file, voice->base.has_mixed_excitation(),
                           voice->base.f0_gtd()) &&
         ExpectCloseTag(file, "MODELS") &&
         voice->base.LoadDynamicWindows(file) &&
         voice->base.LoadGlobalVariance(file) &&
         voice->base.LoadRegressionClassMapping(file, &next) &&
         next == "</BRASK-HMM-VOICE>";
}

TEST(TestHmmVoiceTest, SameBytesEveryRunAndEveryVariantLoads) {
  const TestHmmVoiceOptions variants[] = {{16000, 5}, {22050, 5}, {16000, 0}};
  for (const TestHmmVoiceOptions& options : variants) {
    const std::string bytes = VoiceBytes(options);
    EXPECT_EQ(VoiceBytes(options), bytes);
    LoadedVoice voice;
    ASSERT_TRUE(LoadVoice(bytes, &voice))
        << options.sample_rate << " " << options.voice_type;
    EXPECT_EQ(voice.base.sample_rate(), options.sample_rate);
    EXPECT_EQ(voice.base.frame_period(), 80u);
    EXPECT_EQ(voice.pools.num_states, 5);
    EXPECT_EQ(voice.pools.mcp_dimension, 75u);
    // Voice type 5 adds the aperiodicity stream, which brings one more tree and one more GV model.
    EXPECT_EQ(voice.trees.size(), options.voice_type == 5 ? 4u : 3u);
    EXPECT_EQ(voice.base.gv_models().size(), options.voice_type == 5 ? 3u : 2u);
  }
  // Rate 8000 is refused during the option check, so nothing is written to this empty buffer.
  TestResource out("", ResourceKind::kMapped);
  EXPECT_FALSE(WriteTestHmmVoice({8000, 5}, out.get()));
}

TEST(TestHmmVoiceTest, VowelEnvelopesPeakAtTheirFormants) {
  LoadedVoice voice;
  ASSERT_TRUE(LoadVoice(VoiceBytes({}), &voice));
  struct Vowel {
    int pdf;
    double f1;
    double f2;
  };
  // a, e, i, o: both formants are local peaks and stand above 3.5 kHz.
  const Vowel vowels[] = {
      {2, 750, 1300}, {3, 500, 1900}, {4, 300, 2300}, {5, 500, 900}};
  for (const Vowel& v : vowels) {
    std::vector<float> c;
    for (int i = 0; i < 25; ++i) {
      // Reads the middle state (index 2) and uses the 1-based pdf numbers that leaves use. The
      // first 25 means are the statics c[0..24].
      c.push_back(voice.pools.mcp.densities[2][v.pdf - 1][i].mean);
    }
    auto level = [&](double hz) {
      // Converts Hz to radians at the 16 kHz default rate, using the voice's warping of 0.42.
      return dsp::MelCepstrumLogMagnitude(c, 0.42, 2 * M_PI * hz / 16000);
    };
    for (double f : {v.f1, v.f2}) {
      // Each formant must exceed the points 20% below and 25% above it, and must sit more than 1.0
      // above the level at 3.5 kHz.
      EXPECT_GT(level(f), level(0.8 * f)) << v.pdf << " " << f;
      EXPECT_GT(level(f), level(1.25 * f)) << v.pdf << " " << f;
      EXPECT_GT(level(f), level(3500) + 1.0) << v.pdf << " " << f;
    }
  }
}

TEST(TestHmmVoiceTest, CompactTreesAgreeOnEveryLabelAndState) {
  LoadedVoice voice;
  ASSERT_TRUE(LoadVoice(VoiceBytes({}), &voice));
  CompactDecisionTreeRegistry compact;
  ASSERT_TRUE(compact.Compile(voice.trees));
  // Compares the answers for all 1458 labels from TestHmmVoiceLabels.
  ExpectSameAnswers(voice.trees, compact, TestHmmVoiceLabels());
}

TEST(TestHmmVoiceTest, LabelsOfAnUtterancePickThePhonesModels) {
  LoadedVoice voice;
  ASSERT_TRUE(LoadVoice(VoiceBytes({}), &voice));
  auto utt = testing_util::BuildUtterance("sama/'s-a.m-a",
                                          testing_util::SpecMode::kPhones);
  ASSERT_NE(utt, nullptr);
  for (LinguisticItem* item : testing_util::Items(utt->units())) {
    // Mirrors LabelledPhones: each unit's stress comes from its syllable grandparent.
    const LinguisticItem* syllable = item->parent()->parent();
    const bool stressed = syllable->contains("stress");
    item->add("mf")->set_val("stress", new Val(stressed ? "1" : "0"));
  }
  TreeMap params;
  TestResource text(TestHmmVoiceParams({}), ResourceKind::kMapped);
  ASSERT_TRUE(params.Load(text.get()));
  ASSERT_TRUE(HmmLabelGenerator::AddFeaturesToUtterance(params, utt.get()));

  std::vector<std::string> labels;
  for (LinguisticItem* item : testing_util::Items(utt->units())) {
    // AddFeaturesToUtterance stores each unit's full-context label under "hmm_label".
    labels.push_back(*(*item)["hmm_label"]->sval);
  }
  EXPECT_THAT(labels,
              ::testing::ElementsAre("^sil-s+a=/st:1:", "^s-a+m=/st:1:",
                                     "^a-m+a=/st:0:", "^m-a+sil=/st:0:"));
  struct Expected {
    ModelType stream;
    std::vector<unsigned int> pdfs;  // Per label, state 0.
  };
  // Duration s is 9 because it sits on the chain's last no branch, stressed a is 9 + 1 = 10, and m
  // is 6 + 1 = 7. Log F0 for the final a is 2 because R-sil is asked before Stressed.
  const Expected expected[] = {
      {DUR, {9, 10, 7, 2}},  // s, stressed a, m, a.
      {MCP, {9, 2, 7, 2}},
      {ME, {2, 1, 1, 1}},   // Unvoiced s.
      {LF0, {1, 3, 4, 2}},  // Unvoiced, stressed, plain, before sil.
  };
  for (const Expected& e : expected) {
    for (size_t i = 0; i < labels.size(); ++i) {
      unsigned int pdf = 0;
      ASSERT_TRUE(
          voice.trees.at(e.stream)->FindPdfId(voice.trees, labels[i], 0, pdf));
      EXPECT_EQ(pdf, e.pdfs[i]) << ModelType2Str(e.stream) << " " << labels[i];
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
