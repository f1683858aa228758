/*
 * Tests HmmVoiceModification on small hand-built utterances. Each Fixture pairs an utterance of
 * one token per model with an UtteranceHmm whose state durations the test chooses, and Set
 * attaches "voicemod" factors to single tokens. Each test calls Init first, then ModifyDurations
 * or one of the ModifyF0 forms, and checks durations, frame totals, log-F0 rows and the warning or
 * error lines that LogCapture records. Expected values are traced by hand from the factors, the
 * clamping limits and the voicing bits.
 */
#include "speech/tavo/engine/hmm/voice_modification/hmm_voice_modification.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Durations = std::vector<std::vector<int>>;

// One token per phone, so model i belongs to token i.
struct Fixture {
  // `durations[i]` are the state durations of model i.
  explicit Fixture(const std::vector<std::vector<int>>& durations) {
    std::string description;
    for (size_t i = 0; i < durations.size(); ++i) {
      // One single-phone word per model, giving the description "w0/a w1/a ..." for three models.
      description += (i > 0 ? " w" : "w") + std::to_string(i) + "/a";
    }
    utt = testing_util::BuildUtterance(description,
                                       testing_util::SpecMode::kPhones);
    // The HMM totals are kept consistent with the models so that Init's checks pass.
    for (const auto& states : durations) {
      auto* model = new MultiSpaceModel(
          static_cast<unsigned int>(states.size()), nullptr, nullptr);
      for (size_t j = 0; j < states.size(); ++j) {
        model->states[j].duration = states[j];
        model->total_duration += states[j];
      }
      hmm.models.push_back(model);
      hmm.num_states += model->num_states;
      hmm.total_frames += static_cast<uint32_t>(model->total_duration);
    }
  }

  // Gives token `i` the factor `value` under `name`.
  void Set(size_t i, const std::string& name, float value) {
    LinguisticItem* token = testing_util::Items(utt->tokens())[i];
    if (!token->contains("voicemod")) {
      // The map is made on the first factor only, so later Set calls on the same token add to it.
      token->set_val("voicemod", new Val(new TreeMap, true));
    }
    (*token)["voicemod"]->tmval->set_val(name,
                                         new Val(std::vector<float>{value}));
  }

  std::vector<int> Durations(size_t i) const {
    std::vector<int> out;
    for (const auto& s : hmm.models[i]->states) out.push_back(s.duration);
    return out;
  }

  std::unique_ptr<LinguisticUtterance> utt;
  UtteranceHmm hmm;
  SynthParams params;
};

// One static log-F0 row per voiced frame, all `mean`.
std::vector<std::vector<OneDimPdf>> Rows(size_t n, float mean) {
  // Each row holds a static density {mean, 2} followed by a dynamic one, so tests can check that
  // only the static mean moves.
  return std::vector<std::vector<OneDimPdf>>(
      n, std::vector<OneDimPdf>{{mean, 2.0f}, {0.25f, 3.0f}});
}

TEST(HmmVoiceModificationTest, WithoutVoiceModNothingChanges) {
  Fixture f(Durations{{3, 3}, {2, 2}});
  f.hmm.total_frames = 99;  // Not recounted when inactive.
  HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
  ASSERT_TRUE(mod.Init());
  EXPECT_FALSE(mod.active());
  mod.ModifyDurations();
  EXPECT_EQ(f.hmm.total_frames, 99u);
  EXPECT_THAT(f.Durations(0), ElementsAre(3, 3));
  // The voicing is never read: inactive calls return before touching it, even with null targets.
  BitVector voicing(10, true);
  EXPECT_TRUE(mod.ModifyF0(voicing, static_cast<MlParameterStream*>(nullptr)));
  EXPECT_TRUE(mod.ModifyF0(
      voicing, static_cast<std::vector<std::vector<OneDimPdf>>*>(nullptr)));
}

TEST(HmmVoiceModificationTest, DurationFactorRescalesItsModelOnly) {
  Fixture f(Durations{{2, 2}, {3, 3, 3, 3, 3}, {4}});
  f.Set(1, "dur", 2.0f);
  f.Set(2, "f0", 2.0f);  // Has voicemod but no "dur": factor 1.
  HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
  ASSERT_TRUE(mod.Init());
  EXPECT_TRUE(mod.active());
  mod.ModifyDurations();
  EXPECT_THAT(f.Durations(0), ElementsAre(2, 2));
  // 2 x 15 = 30 frames, spread evenly at 6 per state.
  EXPECT_THAT(f.Durations(1), ElementsAre(6, 6, 6, 6, 6));
  EXPECT_EQ(f.hmm.models[1]->total_duration, 30);
  EXPECT_THAT(f.Durations(2), ElementsAre(4));
  EXPECT_EQ(f.hmm.total_frames, 4u + 30u + 4u);
}

TEST(HmmVoiceModificationTest, SmallDurationFactorIsClampedAndCarried) {
  // 0.1 x 10 frames over five states: each state keeps one frame and
  // -4 frames of rounding go on to the next changed model, which then
  // loses them from its first state.
  Fixture f(Durations{{2, 2, 2, 2, 2}, {1}, {3, 3, 3, 3, 3}});
  // 0.01 is clamped to 0.1, which accounts for the single warning checked below.
  f.Set(0, "dur", 0.01f);
  f.Set(2, "dur", 2.0f);
  LogCapture log;
  HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
  ASSERT_TRUE(mod.Init());
  mod.ModifyDurations();
  EXPECT_THAT(log.Texts(Warn),
              ElementsAre("Specified dur scaling factor (0.010000) is smaller "
                          "than its min value (0.100000), reset to 0.100000."));
  // 0.1 x 10 = 1 frame, but each of the five states keeps one, so the model gets 5.
  EXPECT_THAT(f.Durations(0), ElementsAre(1, 1, 1, 1, 1));
  EXPECT_THAT(f.Durations(1), ElementsAre(1));
  // Model 2 is asked for 2 x 15 = 30 frames, less the 4 carried, giving 26; they come off the
  // first state, 6 - 4 = 2.
  EXPECT_THAT(f.Durations(2), ElementsAre(2, 6, 6, 6, 6));
  EXPECT_EQ(f.hmm.total_frames, 5u + 1u + 26u);
}

TEST(HmmVoiceModificationTest, F0FactorShiftsVoicedStaticMeansOnly) {
  // Model 0 (factor 20, clamped to 10) has frames 0-3, model 1 (factor 1)
  // frames 4-5, model 2 (factor 2) frames 6-8; frames 1 and 7 unvoiced.
  Fixture f(Durations{{2, 2}, {2}, {1, 2}});
  f.Set(0, "f0", 20.0f);
  f.Set(2, "f0", 2.0f);
  // Frames 0, 2 and 3 (model 0) become rows 0-2, frames 4 and 5 (model 1) rows 3-4, and frames 6
  // and 8 (model 2) rows 5-6.
  BitVector voicing(9, true);
  voicing.assign(1, false);
  voicing.assign(7, false);
  const float base = std::log(120.0f);
  auto rows = Rows(7, base);
  // Row 6 is frame 8 of model 2: ln 300 + ln 2 = ln 600, which clamps.
  rows[6][0].mean = std::log(300.0f);
  const auto before = rows;
  LogCapture log;
  HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
  ASSERT_TRUE(mod.Init());
  ASSERT_TRUE(mod.ModifyF0(voicing, &rows));
  EXPECT_THAT(log.Texts(Warn),
              ElementsAre("Specified f0 scaling factor (20.000000) is larger "
                          "than its max value (10.000000), reset to "
                          "10.000000."));
  // Rows 0-2: model 0, 120 Hz x 10 = 1200 Hz, clamped.
  for (int v = 0; v < 3; ++v) {
    EXPECT_FLOAT_EQ(rows[v][0].mean, HmmVoiceModification::kMaxLogF0) << v;
  }
  // Rows 3-4: model 1, bit for bit.
  EXPECT_EQ(rows[3][0].mean, before[3][0].mean);
  EXPECT_EQ(rows[4][0].mean, before[4][0].mean);
  // Rows 5-6: model 2, doubled; ln 600 clamps to ln 400.
  EXPECT_FLOAT_EQ(rows[5][0].mean, base + std::log(2.0f));
  EXPECT_FLOAT_EQ(rows[6][0].mean, HmmVoiceModification::kMaxLogF0);
  for (size_t v = 0; v < rows.size(); ++v) {
    EXPECT_EQ(rows[v][0].variance, before[v][0].variance);
    EXPECT_EQ(rows[v][1].mean, before[v][1].mean);
  }
  // A low mean clamps to ln 50.
  Fixture g(Durations{{1}});
  g.Set(0, "f0", 0.1f);
  // ln 60 + ln 0.1 = ln 6, which is below ln 50 and clamps to kMinLogF0.
  auto low = Rows(1, std::log(60.0f));
  HmmVoiceModification lower(g.utt.get(), &g.params, &g.hmm);
  ASSERT_TRUE(lower.Init());
  ASSERT_TRUE(lower.ModifyF0(BitVector(1, true), &low));
  EXPECT_FLOAT_EQ(low[0][0].mean, HmmVoiceModification::kMinLogF0);
}

TEST(HmmVoiceModificationTest, StreamFormShiftsTheStaticColumn) {
  Fixture f(Durations{{2}, {2}});
  f.Set(1, "f0", 2.0f);
  BitVector voicing(4, true);
  // Frames 1-3 are voiced, becoming rows 0-2. Row 0 is model 0 (factor 1); rows 1-2 are model 1
  // (factor 2). With a row stride of 3, entries 3 and 6 are their static values.
  voicing.assign(0, false);
  MlParameterStream stream;
  std::vector<float> means(3 * 3, std::log(100.0f));
  stream.num_frames = 3;
  stream.means = MatrixProxy<float>(means.data(), 3, 3);
  HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
  ASSERT_TRUE(mod.Init());
  ASSERT_TRUE(mod.ModifyF0(voicing, &stream));
  EXPECT_FLOAT_EQ(means[0], std::log(100.0f));
  EXPECT_FLOAT_EQ(means[3], std::log(200.0f));
  EXPECT_FLOAT_EQ(means[6], std::log(200.0f));
  EXPECT_FLOAT_EQ(means[4], std::log(100.0f));  // Dynamic entry untouched.
}

TEST(HmmVoiceModificationTest, Failures) {
  LogCapture log;
  {
    Fixture f(Durations{{1}, {1}, {1}});
    // The extra model gives 4 models against 3 unit items.
    f.hmm.models.push_back(new MultiSpaceModel(1, nullptr, nullptr));
    HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
    EXPECT_FALSE(mod.Init());
    EXPECT_THAT(log.Texts(Error),
                ElementsAre("Numbers of specifications in linguistic utterance "
                            "(3) and models in utterance HMM (4) are "
                            "inconsistent."));
  }
  {
    // No models means num_states is 0, so Init fails before counting units.
    Fixture f(Durations{});
    HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
    EXPECT_FALSE(mod.Init());
    HmmVoiceModification none(f.utt.get(), &f.params, nullptr);
    EXPECT_FALSE(none.Init());
  }
  {
    // Earlier Init errors are cleared, so only the four refused ModifyF0 calls are counted.
    log.Clear();
    Fixture f(Durations{{2}});
    f.Set(0, "f0", 2.0f);
    HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
    ASSERT_TRUE(mod.Init());
    std::vector<std::vector<OneDimPdf>> empty;
    EXPECT_FALSE(mod.ModifyF0(BitVector(2, true), &empty));
    EXPECT_FALSE(mod.ModifyF0(BitVector(2, true),
                              static_cast<MlParameterStream*>(nullptr)));
    // Fewer rows than voiced frames, or less voicing than frames: refused.
    auto one = Rows(1, 5.0f);
    // Two voiced frames but only one row: frame 1 has no row to shift.
    EXPECT_FALSE(mod.ModifyF0(BitVector(2, true), &one));
    auto two = Rows(2, 5.0f);
    // One voicing bit for two frames: row 0 shifts, then frame 1 runs past the voicing.
    EXPECT_FALSE(mod.ModifyF0(BitVector(1, true), &two));
    EXPECT_EQ(log.Texts(Error).size(), 4u);
  }
}

TEST(HmmVoiceModificationTest, UnusableEntriesReadOne) {
  Fixture f(Durations{{2}, {2}, {2}});
  auto tokens = testing_util::Items(f.utt->tokens());
  auto* empty = new TreeMap;
  // An empty float list, a string entry and a non-map "voicemod" each give factor 1. Each token
  // still carries "voicemod", so the module is active and the total is recounted as 6.
  empty->set_val("dur", new Val(std::vector<float>{}));
  tokens[0]->set_val("voicemod", new Val(empty, true));
  auto* text = new TreeMap;
  text->set_val("dur", new Val("fast"));
  tokens[1]->set_val("voicemod", new Val(text, true));
  tokens[2]->set_val("voicemod", new Val("not a map"));
  HmmVoiceModification mod(f.utt.get(), &f.params, &f.hmm);
  ASSERT_TRUE(mod.Init());
  mod.ModifyDurations();
  EXPECT_EQ(f.hmm.total_frames, 6u);
  for (size_t i = 0; i < 3; ++i) EXPECT_THAT(f.Durations(i), ElementsAre(2));
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
