/*
 * Exercises BaseSectionsVoice::IsEquivalent, which compares two voices part by part and logs an
 * info line for each difference, together with Copy and a Save and Load round trip. MakeVoice
 * builds a voice from a header with standard windows and global variance for MCP, ME and LF0; each
 * test then changes one part and checks the result and the exact log lines. The float argument is
 * a tolerance that header fields do not use while windows and global variance do.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;

// The MCP global variance has eight means, 1 to 8, which the global variance test changes at
// chosen positions.
std::unique_ptr<BaseSectionsVoice> MakeVoice(const VoiceHeader& header) {
  auto voice = std::make_unique<BaseSectionsVoice>();
  VoiceBuilder builder(voice.get());
  builder.SetHeader(header);
  builder.SetStandardWindows();
  builder.SetGlobalVariance(MCP, {1, 2, 3, 4, 5, 6, 7, 8},
                            {1, 1, 1, 1, 1, 1, 1, 1});
  builder.SetGlobalVariance(ME, {1}, {1});
  builder.SetGlobalVariance(LF0, {1}, {1});
  return voice;
}

TEST(VoiceEquivalenceTest, SelfIsEquivalent) {
  auto voice = MakeVoice(VoiceHeader());
  LogCapture log;
  EXPECT_TRUE(voice->IsEquivalent(*voice, 0.0f));
  EXPECT_TRUE(LogTexts(log, Info).empty());
}

// Each case changes one header field and must still fail at tolerance 1.0 with exactly one info
// line, even for a one-step float change or a 0.1 difference, so header fields ignore the
// tolerance; the last voice differs only in its compression type.
TEST(VoiceEquivalenceTest, HeaderFieldsCompareExactly) {
  const struct {
    void (*change)(VoiceHeader*);
    const char* line;
  } cases[] = {
      {[](VoiceHeader* h) { h->checksum = 1; }, "Checksum values differ"},
      {[](VoiceHeader* h) { h->voice_type = 6; }, "Voice types differ"},
      {[](VoiceHeader* h) { h->voice_type = 0; }, "Voice types differ"},
      {[](VoiceHeader* h) { h->sample_rate = 22050; }, "Sample rates differ"},
      {[](VoiceHeader* h) { h->frame_period = 81; }, "Frame periods differ"},
      {[](VoiceHeader* h) {
         h->frequency_warping = std::nextafter(0.42f, 1.0f);
       },
       "Frequency warping factors differ"},
      {[](VoiceHeader* h) { h->mgc_gamma_stage = 1; },
       "Gamma stage factors differ"},
      {[](VoiceHeader* h) { h->f0_box_cox_lambda = 0.1f; },
       "Box cox factors differ"},
  };
  const auto reference = MakeVoice(VoiceHeader());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    VoiceHeader header;
    c.change(&header);
    const auto other = MakeVoice(header);
    LogCapture log;
    EXPECT_FALSE(reference->IsEquivalent(*other, 1.0f));
    EXPECT_THAT(LogTexts(log, Info), ElementsAre(c.line));
  }
  BaseSectionsVoice lossless(COMPRESSION_LOSSLESS_BINARY);
  VoiceBuilder(&lossless).SetHeader(VoiceHeader());
  LogCapture log;
  EXPECT_FALSE(reference->IsEquivalent(lossless, 1.0f));
  EXPECT_THAT(LogTexts(log, Info), ElementsAre("Compression types differ"));
}

// The copy does not own its data while its windows compare equal, so it differs from the source
// only in that flag. Saving the copy and loading it from mapped bytes yields a voice equivalent to
// the source at zero tolerance.
TEST(VoiceEquivalenceTest, CopySharesDataAndSavesToAnEqualVoice) {
  auto source = MakeVoice(VoiceHeader());
  ASSERT_TRUE(
      VoiceBuilder(source.get()).SetRegressionClasses({{"a", 1}, {"b", 2}}));
  BaseSectionsVoice copy;
  ASSERT_TRUE(copy.Copy(*source));
  EXPECT_FALSE(copy.owns_data());
  EXPECT_EQ(copy.dynamic_windows().at(MCP), source->dynamic_windows().at(MCP));
  {
    LogCapture log;
    EXPECT_FALSE(source->IsEquivalent(copy, 0.0f));
    EXPECT_THAT(LogTexts(log, Info), ElementsAre("Data owner differs"));
  }
  const std::string bytes =
      WriteToBytes([&](FileResource* file) { return copy.Save(file); });
  TestResource in(bytes, ResourceKind::kMapped);
  BaseSectionsVoice reloaded;
  ASSERT_TRUE(reloaded.Load(in.get(), nullptr));
  EXPECT_TRUE(source->IsEquivalent(reloaded, 0.0f));

  // Copying a voice with no regression classes succeeds and leaves an empty mapping.
  BaseSectionsVoice no_classes_copy;
  const auto no_classes = MakeVoice(VoiceHeader());
  EXPECT_TRUE(no_classes_copy.Copy(*no_classes));
  EXPECT_EQ(no_classes_copy.regression_class_mapping().num_keys(), 0u);
}

TEST(VoiceEquivalenceTest, WindowCoefficientsUseTheTolerance) {
  auto a = MakeVoice(VoiceHeader());
  auto b = MakeVoice(VoiceHeader());
  // b passes at tolerance 0.001 and fails at 0, so its second window differs from a's by no more
  // than that tolerance.
  VoiceBuilder(b.get()).SetWindows(
      MCP, {{1.0f}, {-0.5005f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}});
  EXPECT_TRUE(a->IsEquivalent(*b, 0.001f));
  LogCapture log;
  EXPECT_FALSE(a->IsEquivalent(*b, 0.0f));
  EXPECT_THAT(LogTexts(log, Info),
              ElementsAre("Dynamic window differs (second)"));
  // Three and four coefficients in one position differ at the bounds.
  VoiceBuilder(b.get()).SetWindows(
      MCP, {{1.0f}, {-0.5f, 0.0f, 0.5f, 0.0f}, {1.0f, -2.0f, 1.0f}});
  // A length difference fails even at tolerance 100, and a voice without windows is reported on
  // the first.
  EXPECT_FALSE(a->IsEquivalent(*b, 100.0f));
  BaseSectionsVoice no_windows;
  VoiceBuilder(&no_windows).SetHeader(VoiceHeader());
  log.Clear();
  EXPECT_FALSE(a->IsEquivalent(no_windows, 0.0f));
  EXPECT_THAT(LogTexts(log, Info),
              ElementsAre("Dynamic window differs (first)"));
}

TEST(VoiceEquivalenceTest, GlobalVarianceLogsEveryDifferingCoefficient) {
  auto a = MakeVoice(VoiceHeader());
  auto b = MakeVoice(VoiceHeader());
  // Means 3 and 7, counted from zero, differ by more than 0.5 and each logs its own line before
  // the summary; a size difference logs only the two sizes, and a removed MCP model logs only the
  // summary.
  VoiceBuilder(b.get()).SetGlobalVariance(MCP, {1, 2, 3, 9, 5, 6, 7, 9},
                                          {1, 1, 1, 1, 1, 1, 1, 1});
  LogCapture log;
  EXPECT_FALSE(a->IsEquivalent(*b, 0.5f));
  EXPECT_THAT(LogTexts(log),
              ElementsAre("Mean coeff 3 differs, 4.000000 vs 9.000000",
                          "Mean coeff 7 differs, 8.000000 vs 9.000000",
                          "GV models differ (second)"));
  VoiceBuilder(b.get()).SetGlobalVariance(MCP, {1}, {1});
  log.Clear();
  EXPECT_FALSE(a->IsEquivalent(*b, 0.5f));
  EXPECT_THAT(LogTexts(log, Info), ElementsAre("Different sizes (8, 1)"));
  VoiceBuilder(b.get()).RemoveGlobalVariance(MCP);
  log.Clear();
  EXPECT_FALSE(a->IsEquivalent(*b, 0.5f));
  EXPECT_THAT(LogTexts(log, Info), ElementsAre("GV models differ (first)"));
}

// Twelve against thirteen classes logs the size mismatch before the summary; equal sizes with one
// changed value name the key whose value differs.
TEST(VoiceEquivalenceTest, RegressionClassMappingsCompareKeysAndValues) {
  std::vector<std::pair<std::string, uint16_t>> classes;
  for (int i = 0; i < 13; ++i) {
    classes.emplace_back("model_" + std::to_string(i), i);
  }
  auto twelve = MakeVoice(VoiceHeader());
  auto thirteen = MakeVoice(VoiceHeader());
  ASSERT_TRUE(VoiceBuilder(twelve.get())
                  .SetRegressionClasses({classes.begin(), classes.end() - 1}));
  ASSERT_TRUE(VoiceBuilder(thirteen.get()).SetRegressionClasses(classes));
  LogCapture log;
  EXPECT_FALSE(twelve->IsEquivalent(*thirteen, 0.0f));
  EXPECT_THAT(LogTexts(log, Info),
              ElementsAre("Mismatching sizes (12 vs. 13)!",
                          "Adaptation regression class mappings differ!"));
  auto changed = MakeVoice(VoiceHeader());
  classes[4].second = 99;
  ASSERT_TRUE(VoiceBuilder(changed.get()).SetRegressionClasses(classes));
  log.Clear();
  EXPECT_FALSE(thirteen->IsEquivalent(*changed, 0.0f));
  EXPECT_THAT(LogTexts(log, Info),
              ElementsAre("Values mismatch for key \"model_4\"!",
                          "Adaptation regression class mappings differ!"));
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
