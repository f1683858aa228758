/*
 * Tests SynthParams against a voice built in memory from a header (22050 Hz, 110-sample frames,
 * warping 0.45), using option maps filled by dotted path. Most tests read through the Read helper
 * and then set utterance features before UpdateAndCheck, to exercise overrides and range checks.
 * Two tests run CommonHmmSynthesisState::Initialize to see how option errors and voice types reach
 * its flags. LogCapture counts the error lines that each failure must produce.
 */
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"

#include <cmath>
#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/common_hmm_synthesis_state.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/testing/voice_builder.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

class SynthParamsTest : public ::testing::Test {
 protected:
  // Voice type 5 with gamma stage 0 is the default; a test that needs another type calls
  // SetVoiceType again on the same voice_.
  void SetUp() override { SetVoiceType(5, 0); }
  void SetVoiceType(uint32_t type, uint32_t gamma_stage) {
    VoiceHeader header;
    header.voice_type = type;
    header.sample_rate = 22050;
    header.frame_period = 110;
    header.frequency_warping = 0.45f;
    header.mgc_gamma_stage = gamma_stage;
    VoiceBuilder(&voice_).SetHeader(header);
  }
  void Set(const std::string& path, Val* value) {
    // A dotted path such as "hmms.use_gv" places the value under the "hmms" block, which ReadFrom
    // needs before it reads any option.
    ASSERT_TRUE(params_.IOParsePath(path, value));
  }
  SynthParams Read(bool expect_ok = true) {
    SynthParams p;
    // expect_ok lets a test assert a failed read and still inspect the fields that the read left.
    EXPECT_EQ(expect_ok, p.ReadFrom(voice_, params_));
    return p;
  }

  BaseSectionsVoice voice_;
  TreeMap params_;
  LinguisticUtterance utterance_;
};

TEST_F(SynthParamsTest, VoiceHeaderAndHmmsBlock) {
  Set("hmms.multiply_f0", new Val(int64_t{2}));
  Set("hmms.use_gv", new Val("1"));
  Set("hmms.use_state_align", new Val(true));
  Set("hmms.excitation_type", new Val("ap_embedded"));
  Set("hmms.gv_max_steps", new Val(int64_t{0}));
  Set("alpha", new Val(0.5f));
  Set("output_gain", new Val(2.0f));
  Set("hybrid_type", new Val("tamrin"));
  Set("unit_type", new Val("diphone"));
  // The header values come through; alpha 0.5 overrides the header's 0.45 because "hmms" exists;
  // and gamma stays 0 because the stage is 0.
  const SynthParams p = Read();
  EXPECT_EQ(22050, p.sample_rate);
  EXPECT_EQ(110, p.frame_period);
  EXPECT_FLOAT_EQ(0.5f, p.alpha);
  EXPECT_FLOAT_EQ(2.0f, p.multiply_f0);  // An integer reads as a float.
  EXPECT_FALSE(p.use_gv);                // A string is not a bool.
  EXPECT_TRUE(p.use_state_align);
  EXPECT_EQ(kApEmbedded, p.excitation_type);
  EXPECT_EQ(0, p.gv_max_steps);
  EXPECT_FLOAT_EQ(2.0f, p.output_gain);
  EXPECT_TRUE(p.hybrid);
  EXPECT_FALSE(p.unit_is_phone);
  EXPECT_FLOAT_EQ(0.0f, p.gamma);
}

TEST_F(SynthParamsTest, WithoutHmmsTopLevelKeysAreIgnored) {
  Set("alpha", new Val(0.1f));
  Set("output_gain", new Val(3.0f));
  // There is no "hmms" key, so ReadFrom ignores alpha and output_gain; the utterance's integer 4
  // later sets output_gain to 4.0, because UpdateAndCheck reads it regardless.
  SynthParams p = Read();
  EXPECT_FLOAT_EQ(0.45f, p.alpha);
  EXPECT_FLOAT_EQ(1.0f, p.output_gain);
  ASSERT_TRUE(
      utterance_.features().IOParsePath("output_gain", new Val(int64_t{4})));
  ASSERT_TRUE(p.UpdateAndCheck(utterance_));
  EXPECT_FLOAT_EQ(4.0f, p.output_gain);
}

TEST_F(SynthParamsTest, GammaFromStage) {
  SetVoiceType(5, 2);
  // Stage 2 gives gamma = -1 / 2 = -0.5.
  EXPECT_FLOAT_EQ(-0.5f, Read().gamma);
}

TEST_F(SynthParamsTest, ExcitationTexts) {
  EXPECT_EQ(kApServer, ExcitationTypeFromString("ap_server"));
  EXPECT_EQ(kApEmbeddedPulses, ExcitationTypeFromString("ap_embedded_pulses"));
  // A trailing character breaks the exact match, so this text falls back to pulses, like the empty
  // text.
  EXPECT_EQ(kPulses, ExcitationTypeFromString("ap_embedded_pulsesX"));
  EXPECT_EQ(kMireloMcepBandAp, ExcitationTypeFromString("mirelo_mcep_band_ap"));
  EXPECT_EQ(kPulses, ExcitationTypeFromString(""));
}

TEST_F(SynthParamsTest, WrongKindFailsTheRead) {
  LogCapture log;
  Set("hmms.dur_factor", new Val("fast"));
  Set("hmms.num_pf_iter", new Val(1.5f));
  // Both options have the wrong kind: ReadFrom reports false, keeps the defaults 0.0 and 2, and
  // logs one line per option, since it does not stop at the first failure.
  const SynthParams p = Read(/*expect_ok=*/false);
  EXPECT_FLOAT_EQ(0.0f, p.dur_factor);
  EXPECT_EQ(2, p.num_pf_iter);
  EXPECT_EQ(2u, log.lines().size());
}

TEST_F(SynthParamsTest, StateWithUnreadableOptionsDoesNotInitialize) {
  // "hmms" as a string rather than a map makes ReadFrom fail; Initialize reports false with two
  // error lines, yet still creates utterance_hmm_.
  Set("hmms", new Val("fast"));
  LogCapture log;
  CommonHmmSynthesisState state(voice_, params_, &utterance_);
  EXPECT_FALSE(state.Initialize());
  EXPECT_EQ(2u, log.lines().size());
  EXPECT_NE(nullptr, state.utterance_hmm_);
}

// Holds one option under "hmms", whether UpdateAndCheck accepts it, and the error line it must log
// when it does not.
struct RangeCase {
  const char* key;
  Val value;
  bool accepted;
  const char* error;
};

TEST_F(SynthParamsTest, RangeChecks) {
  const RangeCase cases[] = {
      {"dur_factor", Val(7.0f), true, ""},
      {"dur_factor", Val(-7.0f), true, ""},
      {"dur_factor", Val(7.01f), false,
       "invalid scaling duration factor (should be in [-7.0; 7.0])"},
      {"multiply_f0", Val(-0.1f), false,
       "invalid f0 multiplication factor (should be in [0.0; 5.0])"},
      {"add_f0", Val(100.5f), false,
       "invalid f0 addition factor (should be in [0.0; 100.0])"},
      {"postfilter_coef", Val(1.0f), true, ""},
      {"postfilter_coef", Val(-1.5f), false,
       "invalid postfilter coefficient (should be in [-1.0; 1.0])"},
      {"uv_threshold", Val(1.5f), false,
       "invalid voiced thresholding (should be in [0.0; 1.0])"},
      {"total_length_secs", Val(31.0f), false,
       "invalid duration (max duration is 30 seconds)"},
      {"gv_max_steps", Val(int64_t{-1}), false,
       "invalid max number of GV steps (> 0)"},
      {"gv_step_size", Val(-1.0f), false, "negative GV step size"},
      {"lf0_gvweight", Val(-1.0f), false, "negative F0 GV weight size"},
      {"wlf_conversion_fft_order", Val(int64_t{1024}), false,
       "invalid warped lattice filter conversion FFT order"},
      {"wlf_conversion_fft_order", Val(int64_t{64}), true, ""},
      {"wlf_conversion_fft_order", Val(int64_t{512}), true, ""},
      {"num_pf_iter", Val(int64_t{0}), false,
       "Number of postfilter iterations should be in between 1 and 5"},
      {"num_pf_iter", Val(int64_t{6}), false,
       "Number of postfilter iterations should be in between 1 and 5"},
      {"num_pf_iter", Val(int64_t{1}), true, ""},
      {"num_pf_iter", Val(int64_t{5}), true, ""},
      {"num_rls_delay_frame", Val(int64_t{0}), false,
       "Number of RLS delay frames should be larger than 0"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case gets fresh params holding only its key, with a value of the right kind, so
    // ReadFrom must succeed and only the range check can reject the value; every other field keeps
    // an in-range default, so a rejection yields exactly one line.
    TreeMap params;
    ASSERT_TRUE(
        params.IOParsePath(std::string("hmms.") + c.key, new Val(c.value)));
    SynthParams p;
    ASSERT_TRUE(p.ReadFrom(voice_, params));
    LogCapture log;
    EXPECT_EQ(c.accepted, p.UpdateAndCheck(utterance_));
    if (!c.accepted) {
      ASSERT_EQ(1u, log.lines().size());
      EXPECT_EQ(c.error, log.lines()[0].text);
    }
  }
  SynthParams nan_gain;
  // A NaN gain fails the output_gain range check, since every comparison with NaN is false.
  nan_gain.output_gain = std::nanf("");
  LogCapture log;
  EXPECT_FALSE(nan_gain.UpdateAndCheck(utterance_));
}

TEST_F(SynthParamsTest, UtteranceOverridesHmmsFactors) {
  // The map's 1.0 is read first, and then the utterance's -2.0 replaces it; "adaptive" is a
  // top-level key, so the utterance needs no "hmms" block for it.
  Set("hmms.dur_factor", new Val(1.0f));
  SynthParams p = Read();
  ASSERT_TRUE(
      utterance_.features().IOParsePath("hmms.dur_factor", new Val(-2.0f)));
  ASSERT_TRUE(utterance_.features().IOParsePath(
      "dynamic_range_compression_type", new Val("adaptive")));
  ASSERT_TRUE(p.UpdateAndCheck(utterance_));
  EXPECT_FLOAT_EQ(-2.0f, p.dur_factor);
  EXPECT_EQ("adaptive", p.dynamic_range_compression_type);
}

// Voice type x requested excitation -> initialisation and flags.
TEST_F(SynthParamsTest, VoiceTypeAndExcitationMatrix) {
  // Each row gives a voice type, an optional excitation text, the expected Initialize result, and
  // the excitation and F0 flags the state must end with, whether or not initialisation succeeds.
  struct Case {
    uint32_t type;
    const char* excitation;  // Null: the default (pulses).
    bool ok;
    ExcitationType voice_excitation;
    bool mixed;
    bool hertz;
    bool gtd;
  } cases[] = {
      {0, nullptr, true, kPulses, false, true, false},
      {0, "ap_embedded", false, kPulses, false, true, false},
      {0, "mirelo_mcep", true, kPulses, false, true, false},
      {1, nullptr, false, kInvalidExcitation, false, false, false},
      {3, nullptr, false, kInvalidExcitation, false, true, false},
      {4, nullptr, false, kInvalidExcitation, false, false, false},
      {6, nullptr, true, kApServer, true, false, false},
      {8, nullptr, true, kApServer, true, true, true},
      {10, nullptr, true, kApEmbedded, true, true, false},
      {11, nullptr, false, kInvalidExcitation, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetVoiceType(c.type, 0);
    TreeMap params;
    if (c.excitation != nullptr) {
      ASSERT_TRUE(
          params.IOParsePath("hmms.excitation_type", new Val(c.excitation)));
    }
    // Each row builds its own params map, so one row's excitation text cannot leak into the next
    // row.
    CommonHmmSynthesisState state(voice_, params, &utterance_);
    LogCapture log;
    EXPECT_EQ(c.ok, state.Initialize());
    ASSERT_NE(nullptr, state.utterance_hmm_);
    // In every row Initialize leaves the model list empty, whether or not it succeeds.
    EXPECT_TRUE(state.utterance_hmm_->models.empty());
    EXPECT_EQ(c.voice_excitation, state.voice_excitation_);
    EXPECT_EQ(c.mixed, state.has_mixed_excitation_);
    EXPECT_EQ(c.hertz, state.f0_in_hertz_);
    EXPECT_EQ(c.gtd, state.f0_gtd_);
    // For type 0, the only failing row requests "ap_embedded"; it must log exactly one line naming
    // the voice and excitation codes.
    if (c.type == 0 && !c.ok) {
      ASSERT_EQ(1u, log.lines().size());
      EXPECT_EQ(
          "This voice does not support any type of mixed excitation: "
          "voice(0), excitation_voice(3)",
          log.lines()[0].text);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
