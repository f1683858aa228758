#include "speech/tavo/engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "speech/tavo/engine/hmm/labels/hmm_label_generator.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"
#include "speech/tavo/engine/hmm/testing/resource_for_test.h"
#include "speech/tavo/engine/hmm/testing/test_hmm_voice.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {
namespace {

using ::testing::Contains;
using Flexible = SpecializedHmmVoice<StandardHmmVoiceTraits>;

// The synthetic voice in the flexible encoding, read as the factory does.
struct Voice {
  explicit Voice(const TestHmmVoiceOptions& options) {
    bool ok = false;
    const std::string bytes = WriteToBytes(
        [&](FileResource* file) { return WriteTestHmmVoice(options, file); },
        &ok);
    EXPECT_TRUE(ok);
    resource = std::make_unique<TestResource>(bytes, ResourceKind::kMapped);
    EXPECT_EQ(VoiceInfo().Load(resource->get()), VoiceInfo::kHmm);
    voice = std::make_unique<Flexible>();
    EXPECT_TRUE(voice->Load(resource->get(), nullptr));
    TestResource text(TestHmmVoiceParams(options), ResourceKind::kMapped);
    EXPECT_TRUE(params.Load(text.get()));
  }
  std::unique_ptr<TestResource> resource;
  std::unique_ptr<Flexible> voice;
  TreeMap params;
};

// A labelled utterance of `phones` (the test utterance builder's notation).
std::unique_ptr<LinguisticUtterance> Labelled(const Voice& voice,
                                              const std::string& phones) {
  auto utt =
      testing_util::BuildUtterance(phones, testing_util::SpecMode::kPhones);
  EXPECT_NE(utt, nullptr);
  for (LinguisticItem* item : testing_util::Items(utt->specification())) {
    const LinguisticItem* syllable = item->parent()->parent();
    item->add("mf")->set_val("stress",
                             new Val(syllable->contains("stress") ? "1" : "0"));
  }
  EXPECT_TRUE(
      HmmLabelGenerator::AddFeaturesToUtterance(voice.params, utt.get()));
  return utt;
}

EmbeddedHmmSynthesisState* SetUpModels(const Voice& voice,
                                       const TreeMap& params,
                                       LinguisticUtterance* utt) {
  return HmmSynthesizerImp<Flexible>(voice.voice.get())
      .SetupModels(params, nullptr, utt, false);
}

uint32_t SumOfModels(const UtteranceHmm& hmm) {
  uint32_t sum = 0;
  for (const MultiSpaceModel* model : hmm.models) {
    sum += static_cast<uint32_t>(model->total_duration);
  }
  return sum;
}

TEST(HmmSynthesizerImpTest, EdgeItemsLastTheSilenceLengthAtEitherRate) {
  // 0.2 s at whole frames a second: 16000 / 80 = 200, 22050 / 80 = 275.
  struct Case {
    unsigned int rate;
    int edge_frames;
  };
  for (const Case& c : {Case{16000, 40}, Case{22050, 55}}) {
    const unsigned int rate = c.rate;
    Voice voice({rate, 5});
    auto utt = Labelled(voice, "sama/'s-a.m-a");
    std::unique_ptr<EmbeddedHmmSynthesisState> state(
        SetUpModels(voice, voice.params, utt.get()));
    ASSERT_NE(state, nullptr) << rate;
    ASSERT_NE(state->buffered_data_, nullptr);
    const UtteranceHmm& hmm = *state->utterance_hmm_;
    ASSERT_EQ(hmm.models.size(), 4u);
    EXPECT_EQ(hmm.num_states, 20u);
    EXPECT_EQ(hmm.models.front()->total_duration, c.edge_frames) << rate;
    EXPECT_EQ(hmm.models.back()->total_duration, c.edge_frames) << rate;
    EXPECT_EQ(hmm.models[1]->label, "^s-a+m=/st:1:");
    EXPECT_EQ(hmm.total_frames, SumOfModels(hmm));
  }
}

TEST(HmmSynthesizerImpTest, SingleItemAndNoSilenceLength) {
  Voice voice({});
  auto one = Labelled(voice, "a/'a");
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      SetUpModels(voice, voice.params, one.get()));
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->utterance_hmm_->models.size(), 1u);
  EXPECT_EQ(state->utterance_hmm_->total_frames, 40u);

  auto utt = Labelled(voice, "sama/'s-a.m-a");
  TreeMap merged = voice.params;
  ASSERT_TRUE(merged.IOParsePath("hmms.sils_duration", new Val(0.0f)));
  state.reset(SetUpModels(voice, merged, utt.get()));
  ASSERT_NE(state, nullptr);
  const UtteranceHmm& hmm = *state->utterance_hmm_;
  EXPECT_NE(hmm.models.front()->total_duration, 40);
  EXPECT_EQ(hmm.total_frames, SumOfModels(hmm));
}

TEST(HmmSynthesizerImpTest, TotalLengthIsFitted) {
  Voice voice({});
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  TreeMap params = voice.params;
  ASSERT_TRUE(params.IOParsePath("hmms.total_length_secs", new Val(2.0f)));
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      SetUpModels(voice, params, utt.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_NEAR(static_cast<int>(state->utterance_hmm_->total_frames), 400, 1);

  ASSERT_TRUE(params.IOParsePath("hmms.total_length_secs", new Val(0.05f)));
  // 10 frames for 20 states.
  LogCapture log;
  state.reset(SetUpModels(voice, params, utt.get()));
  EXPECT_EQ(state, nullptr);
  EXPECT_THAT(LogTexts(log),
              Contains("Specified utterance length is too short"));
}

TEST(HmmSynthesizerImpTest, UnlabelledItemFailsTheUtterance) {
  Voice voice({});
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  LinguisticItem* second = utt->specification().head()->next();
  Val* label = (*second)["hmm_label"];
  second->erase("hmm_label");
  delete label;
  LogCapture log;
  EXPECT_EQ(SetUpModels(voice, voice.params, utt.get()), nullptr);
  EXPECT_THAT(LogTexts(log),
              Contains("HTS model names not present in the utterance"));
}

TEST(HmmSynthesizerImpTest, NoItemsGiveAnEmptyUtteranceHmm) {
  Voice voice({});
  auto utt = std::make_unique<LinguisticUtterance>();
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      SetUpModels(voice, voice.params, utt.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->utterance_hmm_->models.empty());
  EXPECT_EQ(state->utterance_hmm_->num_states, 0u);
  EXPECT_EQ(state->utterance_hmm_->total_frames, 0u);
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
