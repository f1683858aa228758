/*
 * Tests GetProsodyControlType against the "morph" flags and GenerateF0WithProsody on a three-item
 * utterance. The fixture builds a 60-frame log-F0 stream holding a flat 100 Hz contour with every
 * frame voiced, and options_ with "copycat" set. Target gives one item five "uf.val_f0_*" values
 * and marks its model with kF0Control. Run calls the generator with a row per frame and lambda 0,
 * so each row is plain exp of the stored value. Each test then checks the output against either
 * the HMM contour or the target values.
 */
#include "speech/tavo/engine/hmm/synthesizer/f0_generator.h"

#include <cmath>
#include <memory>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/testing/utterance_builder.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

using testing_util::BuildUtterance;
using testing_util::Items;
using testing_util::SpecMode;

// Before any flag is set the vowel gives 0; each case then writes both flags onto both items. For
// a silence the F0 flag adds nothing, so "both" gives 3 for the vowel but 2 for the silence.
TEST(ProsodyControlTypeTest, Table) {
  auto utterance = BuildUtterance("w/a-sil", SpecMode::kPhones);
  ASSERT_NE(nullptr, utterance);
  const auto items = Items(utterance->units());
  LinguisticItem* vowel = items[0];
  LinguisticItem* silence = items[1];
  EXPECT_EQ(0, GetProsodyControlType(*vowel));
  struct Case {
    bool f0;
    bool duration;
    int vowel;
    int silence;
  } cases[] = {{true, true, 3, 2},
               {true, false, 1, 0},
               {false, true, 2, 2},
               {false, false, 0, 0}};
  for (const Case& c : cases) {
    for (LinguisticItem* item : {vowel, silence}) {
      // Each case overwrites the previous case's values, so the cases do not depend on their
      // order.
      ASSERT_TRUE(item->IOParsePath("morph.f0", new Val(c.f0)));
      ASSERT_TRUE(item->IOParsePath("morph.duration", new Val(c.duration)));
    }
    EXPECT_EQ(c.vowel, GetProsodyControlType(*vowel));
    EXPECT_EQ(c.silence, GetProsodyControlType(*silence));
  }
}

// Three items of 20 frames each at 16 kHz / 80 (7 guard frames), every
// frame voiced, a flat HMM contour of 100 Hz.
class F0GeneratorTest : public ::testing::Test {
 protected:
  // Three models of 20 frames each give 60 frames, which places items 0, 1 and 2 on frames 0-19,
  // 20-39 and 40-59.
  static constexpr unsigned int kFrames = 60;

  void SetUp() override {
    utterance_ = BuildUtterance("w/a-b-c", SpecMode::kPhones);
    ASSERT_NE(nullptr, utterance_);
    for (int i = 0; i < 3; ++i) {
      auto* model = new MultiSpaceModel(1, nullptr, nullptr);
      model->total_duration = 20;
      hmm_.models.push_back(model);
    }
    // One window with coefficient 1 and a dimension of 1 give each frame a single log-F0 value.
    windows_.AddWindow({1.0f});
    windows_.UpdateExtents();
    stream_.windows = &windows_;
    stream_.num_frames = kFrames;
    stream_.static_dim = 1;
    stream_.dim = 1;
    stream_.band_width = 1;
    // The buffer is sized before Initialize so the stream's rows can point into it.
    buffer_.resize(stream_.BufferFloats(false));
    ASSERT_TRUE(stream_.Initialize(buffer_.data(), nullptr));
    for (unsigned int t = 0; t < kFrames; ++t) {
      // The log of 100 Hz, so that lambda 0 gives back 100 Hz on every voiced frame.
      stream_.output[t][0] = std::log(100.0f);
    }
    voicing_ = BitVector(kFrames, true);
    // The copycat flag only applies in tests that pass &options_ to Run.
    options_.set_val("copycat", new Val(true));
  }

  // Item i takes over F0 with the five values.
  void Target(int i, const std::vector<float>& values) {
    LinguisticItem* item = Items(utterance_->units())[i];
    const char* keys[] = {"val_f0_first", "val_f0_leftmid", "val_f0_mid",
                          "val_f0_rightmid", "val_f0_last"};
    for (int k = 0; k < 5; ++k) {
      ASSERT_TRUE(
          item->IOParsePath(std::string("uf.") + keys[k], new Val(values[k])));
    }
    // The item values alone are not enough; the model must also be marked as controlled.
    hmm_.models[i]->prosody_control = kF0Control;
  }
  std::vector<float> Run(const TreeMap* options) {
    std::vector<float> f0;
    GenerateF0WithProsody(params_, *utterance_, hmm_, stream_, voicing_,
                          kFrames, options, true, 0.0f, &f0);
    return f0;
  }

  std::unique_ptr<LinguisticUtterance> utterance_;
  UtteranceHmm hmm_;
  DynamicWindow windows_;
  MlParameterStream stream_;
  std::vector<float> buffer_;
  BitVector voicing_;
  TreeMap options_;
  SynthParams params_;
};

TEST_F(F0GeneratorTest, HmmContour) {
  // Frame 5 alone reads 200 Hz, and frame 6 is unvoiced, so frame 5 keeps its own row while frame
  // 6 gives 0.
  stream_.output[5][0] = std::log(200.0f);
  voicing_.assign(6, false);
  std::vector<float> f0 = Run(nullptr);
  EXPECT_NEAR(200.0f, f0[5], 1e-3f);
  EXPECT_EQ(0.0f, f0[6]);
  params_.multiply_f0 = 1.5f;
  params_.add_f0 = 10.0f;
  f0 = Run(nullptr);
  // Multiplication comes before addition: 200 * 1.5 + 10 = 310.
  EXPECT_NEAR(310.0f, f0[5], 1e-3f);
  // Voiced-row mode: frames 0-5 take rows 0-5, frame 7 (the next voiced
  // one) row 6.
  stream_.output[6][0] = std::log(120.0f);
  GenerateF0WithProsody(params_, *utterance_, hmm_, stream_, voicing_, kFrames,
                        nullptr, false, 0.0f, &f0);
  EXPECT_NEAR(1.5f * 120.0f + 10.0f, f0[7], 1e-3f);
  // Box-Cox: (0.5 * 2 + 1)^2 = 4.
  params_.multiply_f0 = 1.0f;
  // Both are reset so that only the Box-Cox inverse shows in the result.
  params_.add_f0 = 0.0f;
  stream_.output[5][0] = 2.0f;
  GenerateF0WithProsody(params_, *utterance_, hmm_, stream_, voicing_, kFrames,
                        nullptr, true, 0.5f, &f0);
  EXPECT_NEAR(4.0f, f0[5], 1e-5f);
}

TEST_F(F0GeneratorTest, CopycatFollowsTargetsInsideTheGuard) {
  Target(1, {150, 150, 150, 150, 150});
  const std::vector<float> f0 = Run(&options_);
  // Guard: 16000 * 0.035 / 80 = 7 frames.
  EXPECT_EQ(0.0f, f0[6]);
  // Frame 7 is the first frame past the 7-frame guard at the start, and frame 54 lies inside the
  // guard at the end.
  EXPECT_GT(f0[7], 0.0f);
  EXPECT_EQ(0.0f, f0[kFrames - 6]);
  // Item 1 spans frames 20-39; its points lie at 23.3 ... 36.7.
  for (unsigned int t = 24; t <= 36; ++t) EXPECT_NEAR(150.0f, f0[t], 1e-3f);
  // Outside the controlled item the HMM contour is the target.
  EXPECT_NEAR(100.0f, f0[10], 1e-3f);
  // Between the HMM frame 19 and the first target point at 23.3.
  EXPECT_GT(f0[21], 100.0f);
  EXPECT_LT(f0[21], 150.0f);
}

TEST_F(F0GeneratorTest, CopycatOffOrMissingGivesTheHmmContour) {
  Target(1, {150, 150, 150, 150, 150});
  TreeMap off;
  off.set_val("copycat", new Val(false));
  TreeMap missing;
  // Both a false flag and an absent key leave every frame at the HMM's 100 Hz.
  for (const TreeMap* options : {&off, &missing}) {
    for (float v : Run(options)) EXPECT_NEAR(100.0f, v, 1e-3f);
  }
}

TEST_F(F0GeneratorTest, WeightsOutOfRangeGiveTheHmmContour) {
  Target(1, {150, 150, 150, 150, 150});
  // A value of 1.2 is outside [0, 1], so exactly one error line is logged and the output falls
  // back to the HMM contour.
  options_.set_val("f0_alpha_e", new Val(1.2f));
  LogCapture log;
  for (float v : Run(&options_)) EXPECT_NEAR(100.0f, v, 1e-3f);
  ASSERT_EQ(1u, log.lines().size());
  EXPECT_EQ("HMM f0 generator: Incorrect values of '0 <= alpha <= 1'",
            log.lines()[0].text);
}

TEST_F(F0GeneratorTest, MeanWeightOnly) {
  Target(1, {150, 150, 150, 150, 150});
  // An integer 0 is accepted as a weight. "f0_alpha_m" stays absent and so counts as 1.
  options_.set_val("f0_alpha_e", new Val(int64_t{0}));
  const std::vector<float> f0 = Run(&options_);
  // The HMM contour is flat: every voiced frame moves to the target's mean
  // (the guarded frames count as 0 in it).
  for (unsigned int t = 1; t < kFrames; ++t) EXPECT_NEAR(f0[0], f0[t], 1e-3f);
  // The mean mixes 150 Hz with the guard's zeros, so it differs from 100 Hz but stays above
  // kMinF0.
  EXPECT_NE(100.0f, f0[0]);
  EXPECT_GT(f0[0], 50.0f);
}

TEST_F(F0GeneratorTest, OnePointIsAConstant) {
  // No HMM points (all below 50 Hz) and one target point.
  for (unsigned int t = 0; t < kFrames; ++t) {
    // 40 Hz is below kMinF0, so no HMM frame yields a knot.
    stream_.output[t][0] = std::log(40.0f);
  }
  // Only the middle value is nonzero, so it is the single point.
  Target(1, {0, 0, 180, 0, 0});
  const std::vector<float> f0 = Run(&options_);
  for (unsigned int t = 7; t <= kFrames - 7; ++t) {
    EXPECT_NEAR(180.0f, f0[t], 1e-3f) << t;
  }
}

TEST_F(F0GeneratorTest, EmphasisRaises) {
  Target(1, {150, 150, 150, 150, 150});
  LinguisticItem* item = Items(utterance_->units())[1];
  // A factor of 1.5 raises the target at the item centre, frame 30, from 150 to 225.
  ASSERT_TRUE(item->IOParsePath("uf.f0emph.factor", new Val(1.5f)));
  const std::vector<float> f0 = Run(&options_);
  EXPECT_NEAR(225.0f, f0[30], 1e-2f);
  // Falling off towards the neighbouring knots (frames 10 and 50).
  EXPECT_GT(f0[25], 150.0f);
  EXPECT_LT(f0[25], 225.0f);
}

TEST_F(F0GeneratorTest, EmphasisBelowOneChangesNothing) {
  Target(1, {150, 150, 150, 150, 150});
  LinguisticItem* item = Items(utterance_->units())[1];
  // A factor of 0.8 leaves frame 30 at 150, so a factor below 1 has no effect.
  ASSERT_TRUE(item->IOParsePath("uf.f0emph.factor", new Val(0.8f)));
  const std::vector<float> f0 = Run(&options_);
  EXPECT_NEAR(150.0f, f0[30], 1e-2f);
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
