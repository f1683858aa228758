// The streaming synthesizer with every excitation type: the F0 look-ahead,
// the harmonic vocoder's first frames and output stage, refusals and
// failures, and whole utterances.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/test_voice_for_test.h"
#include "speech/tavo/engine/hmm/testing/log_texts_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {
namespace {

using ::testing::Contains;

// The phone string that every test labels its utterance with.
constexpr char kPhones[] = "sama/'s-a.m-a";

// The voice's parameters with `key` under "hmms" set to `value`.
TreeMap With(const Voice& voice, const std::string& key, Val* value) {
  // The copy leaves the voice's own parameters untouched. A bad path fails the test but still
  // returns the copy.
  TreeMap params = voice.params;
  EXPECT_TRUE(params.IOParsePath("hmms." + key, value));
  return params;
}

std::unique_ptr<EmbeddedHmmSynthesisState> Prepare(const Voice& voice,
                                                   const TreeMap& params,
                                                   LinguisticUtterance* utt) {
  // The cast assumes this voice's InitializeBuffered makes an EmbeddedHmmSynthesisState; a null
  // result stays null.
  return std::unique_ptr<EmbeddedHmmSynthesisState>(
      static_cast<EmbeddedHmmSynthesisState*>(
          voice.voice->InitializeBuffered(params, nullptr, utt)));
}

// Every sample of `state`, 4096 at a time; the final status in `status`.
std::vector<int16_t> Drain(const Voice& voice, SynthesisState* state,
                           int* status) {
  std::vector<int16_t> samples;
  std::vector<int16_t> buffer(4096);
  // Capping the loop at 1000 calls keeps a state that never finishes from hanging the test.
  for (int calls = 0; calls < 1000; ++calls) {
    const unsigned int n =
        voice.voice->GenerateBuffered(nullptr, buffer.data(), 4096, state);
    // Only the `n` samples actually written are kept.
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + n);
    if (state->status == SynthesisState::kFinished ||
        state->status == SynthesisState::kFailed) {
      break;
    }
  }
  *status = state->status;
  return samples;
}

TEST(ExcitationTest, EveryTypeSpeaksTheUtterance) {
  struct Case {
    unsigned int voice_type;
    const char* excitation;
    bool harmonic;
  };
  // Voice type 0 has no band aperiodicities (see the refusal test below), so only pulse and
  // mirelo_mcep run on it. `harmonic` marks the types whose output lags behind by incomplete pitch
  // periods.
  const Case cases[] = {
      {5, "pulse", false},
      {5, "ap_server", false},
      {5, "ap_embedded", false},
      {5, "mirelo_mcep", true},
      {5, "mirelo_mcep_band_ap", true},
      {0, "pulse", false},
      {0, "mirelo_mcep", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.excitation + std::string(" voice type ") +
                 std::to_string(c.voice_type));
    Voice voice({16000, c.voice_type});
    const TreeMap params =
        With(voice, "excitation_type", new Val(c.excitation));
    std::vector<int16_t> first;
    // Each case runs twice on fresh utterances, so the second run can be checked to be
    // bit-identical to the first.
    for (int run = 0; run < 2; ++run) {
      auto utt = Labelled(voice, kPhones);
      auto state = Prepare(voice, params, utt.get());
      ASSERT_NE(state, nullptr);
      const uint32_t total = state->utterance_hmm_->total_frames;
      int status = 0;
      const std::vector<int16_t> samples = Drain(voice, state.get(), &status);
      EXPECT_EQ(status, SynthesisState::kFinished);
      // Frames are 80 samples at 16000 Hz. Non-harmonic types must deliver exactly two frames
      // fewer than the utterance has; for example, 100 frames give 7840 samples. Harmonic types
      // deliver whole frames, somewhere between total − 6 and total − 2 frames.
      if (c.harmonic) {
        // Frames whose pitch periods are not complete give nothing yet.
        EXPECT_EQ(samples.size() % 80, 0u);
        EXPECT_LE(samples.size(), (total - 2) * 80u);
        EXPECT_GE(samples.size(), (total - 6) * 80u);
      } else {
        EXPECT_EQ(samples.size(), (total - 2) * 80u);
      }
      int peak = 0;
      for (int16_t x : samples) peak = std::max(peak, std::abs(int{x}));
      // A peak above 100 rules out near-silent output.
      EXPECT_GT(peak, 100);
      if (run == 0) {
        first = samples;
      } else {
        EXPECT_EQ(samples, first);  // Bit-identical reruns.
      }
    }
  }
}

TEST(ExcitationTest, OneSampleBuffersAndEarlyDeletion) {
  Voice voice({});
  // For each type, delivery one sample at a time must match a reference drained in 4096-sample
  // calls.
  for (const char* excitation : {"ap_server", "ap_embedded", "mirelo_mcep"}) {
    SCOPED_TRACE(excitation);
    const TreeMap params = With(voice, "excitation_type", new Val(excitation));
    auto utt = Labelled(voice, kPhones);
    auto state = Prepare(voice, params, utt.get());
    ASSERT_NE(state, nullptr);
    int status = 0;
    const std::vector<int16_t> reference = Drain(voice, state.get(), &status);
    utt = Labelled(voice, kPhones);
    state = Prepare(voice, params, utt.get());
    ASSERT_NE(state, nullptr);
    std::vector<int16_t> samples;
    int16_t one = 0;
    // The 100000-call cap is the hang guard for one-sample calls.
    for (int calls = 0;
         calls < 100000 && state->status != SynthesisState::kFinished &&
         state->status != SynthesisState::kFailed;
         ++calls) {
      // Only calls that return a sample add to the output; calls that return 0 just advance the
      // state.
      if (voice.voice->GenerateBuffered(nullptr, &one, 1, state.get()) == 1) {
        samples.push_back(one);
      }
    }
    EXPECT_EQ(samples, reference);
    // A state deleted part-way frees what it holds.
    utt = Labelled(voice, kPhones);
    state = Prepare(voice, params, utt.get());
    ASSERT_NE(state, nullptr);
    std::vector<int16_t> buffer(300);
    // Three 300-sample calls leave the utterance part-way before the state is deleted.
    for (int calls = 0; calls < 3; ++calls) {
      voice.voice->GenerateBuffered(nullptr, buffer.data(), 300, state.get());
    }
    state.reset();
  }
}

TEST(ExcitationTest, MixedExcitationWithoutAperiodicitiesIsRefused) {
  Voice voice({16000, 0});
  // Voice type 0 lacks aperiodicities. Each of these four types makes InitializeBuffered return
  // null, and its "Failed to setup models" error line is checked below.
  for (const char* excitation : {"ap_server", "ap_embedded",
                                 "ap_embedded_pulses", "mirelo_mcep_band_ap"}) {
    auto utt = Labelled(voice, kPhones);
    LogCapture log;
    EXPECT_EQ(
        Prepare(voice, With(voice, "excitation_type", new Val(excitation)),
                utt.get()),
        nullptr)
        << excitation;
    EXPECT_THAT(log.Texts(Error), Contains("Failed to setup models"));
  }
}

// This type is accepted when the state is prepared. The first GenerateBuffered call fails it, and
// a second call on the failed state still returns 0.
TEST(ExcitationTest, EmbeddedPulsesFailTheFirstCall) {
  Voice voice({});
  auto utt = Labelled(voice, kPhones);
  auto state = Prepare(
      voice, With(voice, "excitation_type", new Val("ap_embedded_pulses")),
      utt.get());
  ASSERT_NE(state, nullptr);
  LogCapture log;
  int16_t buffer[160];
  EXPECT_EQ(voice.voice->GenerateBuffered(nullptr, buffer, 160, state.get()),
            0u);
  EXPECT_EQ(state->status, SynthesisState::kFailed);
  EXPECT_THAT(log.Texts(Error),
              Contains("Unsupported excitation in embedded mode!"));
  EXPECT_EQ(voice.voice->GenerateBuffered(nullptr, buffer, 160, state.get()),
            0u);
}

TEST(ExcitationTest, CosineExcitationPrimesFiveF0sAtEightySamples) {
  // A look-ahead of 4, so the first call takes the F0 values of frames 0 to 4, hence five values.
  EXPECT_EQ(dsp::embedded::CosineEmbeddedMixedExcitation::LookAhead(80), 4);
  Voice voice({});
  auto utt = Labelled(voice, kPhones);
  auto state = Prepare(
      voice, With(voice, "excitation_type", new Val("ap_embedded")), utt.get());
  ASSERT_NE(state, nullptr);
  std::vector<float> f0s;
  ASSERT_TRUE(state->vocoder_data_.GenerateFirstF0s(state.get(), &f0s));
  EXPECT_EQ(f0s.size(), 5u);
  // Later F0 values are those of the frame four ahead: the first voiced
  // frame f gives its F0 to the call for frame f - 4.
  const BitVector& voicing = state->buffered_data_->voicing_;
  uint32_t first_voiced = 0;
  while (!voicing.get(first_voiced)) ++first_voiced;
  // More than five leading unvoiced frames leave room for the loop below.
  ASSERT_GT(first_voiced, 5u);
  // Calls run for n from 1 to first_voiced − 4, and only the last one may return a positive F0.
  // For example, if the first voiced frame is 12, calls 1 to 8 are made and only call 8 is voiced.
  for (uint32_t n = 1; n + 4 <= first_voiced; ++n) {
    float f0 = -1.0f;
    ASSERT_TRUE(state->vocoder_data_.GenerateNextF0(state.get(), n, &f0));
    EXPECT_EQ(f0 > 0.0f, n + 4 == first_voiced) << n;
  }
}

TEST(ExcitationTest, HarmonicVocoderFirstFrame) {
  Voice voice({});
  struct Case {
    float f0;
    int status;
  };
  // 200 Hz: one 80-sample period ends in frame 0. Unvoiced: a 160-sample
  // period needs frame 1.
  for (const Case& c :
       {Case{200.0f, SynthesisState::kRunning},
        Case{0.0f, dsp::embedded::MireloSynthesizer::kNoSamples}}) {
    auto utt = Labelled(voice, kPhones);
    auto state =
        Prepare(voice, With(voice, "excitation_type", new Val("mirelo_mcep")),
                utt.get());
    ASSERT_NE(state, nullptr);
    // The 12345 sentinel exposes any sample the first frame leaves unwritten.
    std::vector<float> out(80, 12345.0f);
    ASSERT_TRUE(state->vocoder_data_.ExcitationGenerateFirst(
        state.get(), {c.f0}, out.data()));
    EXPECT_EQ(state->status, c.status) << c.f0;
    if (c.status == SynthesisState::kRunning) {
      EXPECT_EQ(std::count(out.begin(), out.end(), 12345.0f), 0);
    } else {
      // In the unvoiced case frame 0 gives no samples, and the next frame completes the 160-sample
      // period.
      ASSERT_TRUE(state->vocoder_data_.ExcitationGenerateNext(state.get(), 0.0f,
                                                              out.data()));
      EXPECT_EQ(state->status, SynthesisState::kRunning);
    }
  }
}

TEST(ExcitationTest, HarmonicOutputStageClipsAndTruncates) {
  Voice voice({});
  auto utt = Labelled(voice, kPhones);
  auto state = Prepare(
      voice, With(voice, "excitation_type", new Val("mirelo_mcep")), utt.get());
  ASSERT_NE(state, nullptr);
  // With gain 1, no equalizer and compression "non", OutputSample only scales, clips and
  // truncates.
  SynthParams cfg = state->synth_params_;
  cfg.output_gain = 1.0f;
  cfg.apply_low_shelf_equalizer = false;
  ASSERT_EQ(cfg.dynamic_range_compression_type, "non");
  auto& vocoder = state->vocoder_data_;
  // Clipping is symmetric at ±32767, and truncation goes toward zero (1.9 → 1, −1.9 → −1). With
  // gain 2, 1.9 becomes 3.8 and then 3.
  EXPECT_EQ(vocoder.OutputSample(cfg, 40000.0f), 32767);
  EXPECT_EQ(vocoder.OutputSample(cfg, -40000.0f), -32767);
  EXPECT_EQ(vocoder.OutputSample(cfg, 1.9f), 1);
  EXPECT_EQ(vocoder.OutputSample(cfg, -1.9f), -1);
  cfg.output_gain = 2.0f;
  EXPECT_EQ(vocoder.OutputSample(cfg, 1.9f), 3);
}

TEST(ExcitationTest, GlobalVarianceReachesTheFirstVoicedFrames) {
  // The log-F0 stream counts voiced frames only; its GV applies from its
  // first input on, even though the utterance opens with silence.
  Voice voice({});
  // Holds the F0 at the first voiced frame with GV off (index 0) and on (index 1).
  float f0[2] = {0.0f, 0.0f};
  for (int gv = 0; gv < 2; ++gv) {
    auto utt = Labelled(voice, kPhones);
    auto state =
        Prepare(voice, With(voice, "use_gv", new Val(gv == 1)), utt.get());
    ASSERT_NE(state, nullptr);
    const BitVector& voicing = state->buffered_data_->voicing_;
    // The search for the first voiced frame starts at frame 1. Requiring it to be past frame 30
    // makes sure silence precedes it.
    uint32_t n = 1;
    while (!voicing.get(n)) ++n;
    ASSERT_GT(n, 30u);
    ASSERT_TRUE(state->vocoder_data_.GenerateNextF0(state.get(), n, &f0[gv]));
  }
  EXPECT_GT(f0[0], 0.0f);
  EXPECT_NE(f0[0], f0[1]);
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
