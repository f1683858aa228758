/*
 * Exercises HmmSynthesizerImp and the voice's buffered entry points on small labelled utterances.
 * SetUpModels checks the utterance HMM alone: counts, edge and total durations, and null results
 * of bad requests. Prepare runs the full InitializeBuffered path and checks item times, per-frame
 * densities, voicing and mixed excitation. Render drives GenerateBuffered to completion, so sample
 * streams can be compared across buffer sizes. Frames are 80 samples, so 16000 Hz gives 200 frames
 * a second.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/hmm/core/model.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/test_voice_for_test.h"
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

// Runs SetupModels alone through a Flexible-voice synthesizer built on the voice's pointer, with
// null transforms; the caller owns the returned state, which the tests hold in a unique_ptr.
EmbeddedHmmSynthesisState* SetUpModels(const Voice& voice,
                                       const TreeMap& params,
                                       LinguisticUtterance* utt) {
  return HmmSynthesizerImp<Flexible>(voice.voice.get())
      .SetupModels(params, nullptr, utt, false);
}

// Adds up every model's total_duration so a test can check that total_frames equals the per-model
// sum; each duration is cast to uint32_t to match total_frames.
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
  // Both cases keep 0.2 s of edge silence: 0.2 × 200 = 40 frames at 16000 Hz and 0.2 × 275 = 55
  // frames at 22050 Hz.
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
    // The edge lengths count toward the total, so total_frames must still be the plain sum of
    // model durations.
    EXPECT_EQ(hmm.total_frames, SumOfModels(hmm));
  }
}

// A lone item still gets the 40-frame edge length at the default 16000 Hz; with hmms.sils_duration
// at 0 the first item is no longer held to that length, yet the total stays consistent.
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
  // 2.0 s at 200 frames a second asks for 400 frames, checked to within one frame.
  ASSERT_TRUE(params.IOParsePath("hmms.total_length_secs", new Val(2.0f)));
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      SetUpModels(voice, params, utt.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_NEAR(static_cast<int>(state->utterance_hmm_->total_frames), 400, 1);

  ASSERT_TRUE(params.IOParsePath("hmms.total_length_secs", new Val(0.05f)));
  // 10 frames for 20 states.
  LogCapture log;
  // Too short a target length is refused with a log line and a null state, not squeezed into fewer
  // frames.
  state.reset(SetUpModels(voice, params, utt.get()));
  EXPECT_EQ(state, nullptr);
  EXPECT_THAT(LogTexts(log),
              Contains("Specified utterance length is too short"));
}

TEST(HmmSynthesizerImpTest, UnlabelledItemFailsTheUtterance) {
  Voice voice({});
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  LinguisticItem* second = utt->units().head()->next();
  // The label pointer is read before erase so the test can delete it afterwards; one missing label
  // fails the whole utterance, not just that item.
  Val* label = (*second)["hmm_label"];
  second->erase("hmm_label");
  delete label;
  LogCapture log;
  EXPECT_EQ(SetUpModels(voice, voice.params, utt.get()), nullptr);
  EXPECT_THAT(LogTexts(log),
              Contains("HTS model names not present in the utterance"));
}

// An utterance with no unit items is not an error: the state comes back with an empty HMM of zero
// states and frames.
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

// Goes through the voice's public InitializeBuffered, which returns a SynthesisState*; the
// downcast assumes this voice builds an EmbeddedHmmSynthesisState.
EmbeddedHmmSynthesisState* Prepare(const Voice& voice, const TreeMap& params,
                                   LinguisticUtterance* utt) {
  return static_cast<EmbeddedHmmSynthesisState*>(
      voice.voice->InitializeBuffered(params, nullptr, utt));
}

float FloatOf(const LinguisticItem& item, const char* key) {
  return item[key]->fval;
}

TEST(BufferedInitializationTest, TimesFramesAndStreams) {
  Voice voice({});
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      Prepare(voice, voice.params, utt.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->status, SynthesisState::kNew);
  const BufferedSynthesisData& data = *state->buffered_data_;
  const UtteranceHmm& hmm = *state->utterance_hmm_;
  const uint32_t total = hmm.total_frames;

  // Contiguous item times from 0; no "mid" for phone units.
  float previous_end = 0.0f;
  for (LinguisticItem* item : testing_util::Items(utt->units())) {
    EXPECT_EQ(FloatOf(*item, "start"), previous_end);
    EXPECT_GT(FloatOf(*item, "end"), FloatOf(*item, "start"));
    EXPECT_FALSE(item->contains("mid"));
    previous_end = FloatOf(*item, "end");
  }
  // The last end time is total frames × 80 samples / 16000 Hz, e.g. 400 frames end at 2.0 s.
  EXPECT_FLOAT_EQ(previous_end, total * 80 / 16000.0f);

  // Spectral rows exist for every frame but log-F0 rows only for voiced frames, so lf0_pdfs_ is
  // indexed by a voiced-frame count rather than by t.
  ASSERT_EQ(data.mcp_pdfs_.size(), total);
  EXPECT_EQ(data.voicing_.size(), total);
  uint32_t voiced = 0;
  for (uint32_t t = 0; t < total; ++t) voiced += data.voicing_.get(t);
  EXPECT_EQ(data.lf0_pdfs_.size(), voiced);
  EXPECT_GT(voiced, 0u);
  // Pulses (the default) generate no mixed excitation.
  EXPECT_TRUE(data.me_pdfs_.empty());
  EXPECT_EQ(data.me_stream_.dim(), 0);

  // The outer states have no dynamic information; inner ones do.
  const int statics = data.mcp_stream_.static_dim();
  // Frames 0 to first_state - 1 belong to the first state, so first_state starts the next one;
  // likewise total - last_state - 1 is the frame just before the final state.
  const int first_state = hmm.models.front()->states[0].duration;
  const int last_state = hmm.models.back()->states.back().duration;
  for (uint32_t t : {0u, total - 1}) {
    EXPECT_GT(data.mcp_pdfs_[t][0].variance, 0.0f) << t;
    EXPECT_EQ(data.mcp_pdfs_[t][statics].variance, 0.0f) << t;
  }
  EXPECT_EQ(data.mcp_pdfs_[first_state - 1][statics].variance, 0.0f);
  EXPECT_GT(data.mcp_pdfs_[first_state][statics].variance, 0.0f);
  EXPECT_GT(data.mcp_pdfs_[total - last_state - 1][statics].variance, 0.0f);

  // Log-F0 deltas are known only with voiced neighbours on both sides.
  size_t v = 0;
  for (uint32_t t = 0; t < total; ++t) {
    if (!data.voicing_.get(t)) continue;
    // Inner needs a voiced frame on each side and t of at least 2; every other voiced frame must
    // carry a zero delta variance.
    const bool inner = t >= 2 && t + 1 < total && data.voicing_.get(t - 1) &&
                       data.voicing_.get(t + 1);
    EXPECT_GT(data.lf0_pdfs_[v][0].variance, 0.0f) << t;
    if (!inner) EXPECT_EQ(data.lf0_pdfs_[v][1].variance, 0.0f) << t;
    if (inner) EXPECT_GT(data.lf0_pdfs_[v][1].variance, 0.0f) << t;
    ++v;
  }
}

TEST(BufferedInitializationTest, MixedExcitationOnlyWhenGenerated) {
  struct Case {
    unsigned int voice_type;
    const char* excitation;
    bool generated;
  };
  // Type 5 with pulses makes no mixed excitation, type 5 with ap_embedded does, and type 0 with
  // ap_embedded makes none or is refused.
  const Case cases[] = {
      {5, "pulse", false}, {5, "ap_embedded", true}, {0, "ap_embedded", false}};
  for (const Case& c : cases) {
    Voice voice({16000, c.voice_type});
    auto utt = Labelled(voice, "sama/'s-a.m-a");
    TreeMap params = voice.params;
    ASSERT_TRUE(
        params.IOParsePath("hmms.excitation_type", new Val(c.excitation)));
    std::unique_ptr<EmbeddedHmmSynthesisState> state(
        Prepare(voice, params, utt.get()));
    if (c.voice_type == 0 && state == nullptr) continue;  // Refused type.
    ASSERT_NE(state, nullptr) << c.excitation;
    const BufferedSynthesisData& data = *state->buffered_data_;
    EXPECT_EQ(!data.me_pdfs_.empty(), c.generated) << c.excitation;
    EXPECT_EQ(data.me_stream_.dim() > 0, c.generated) << c.excitation;
  }
}

TEST(BufferedInitializationTest, FailedSetupGivesNoState) {
  Voice voice({});
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  TreeMap params = voice.params;
  // A zero num_rls_delay_frame makes model setup fail, and InitializeBuffered passes that on as a
  // logged null; a null utterance also yields null.
  ASSERT_TRUE(
      params.IOParsePath("hmms.num_rls_delay_frame", new Val(int64_t{0})));
  LogCapture log;
  EXPECT_EQ(Prepare(voice, params, utt.get()), nullptr);
  EXPECT_THAT(LogTexts(log), Contains("Failed to setup models"));
  EXPECT_EQ(voice.voice->InitializeBuffered(voice.params, nullptr, nullptr),
            nullptr);
}

TEST(BufferedInitializationTest, VoiceModificationRetimesAndShiftsPitch) {
  Voice voice({});
  auto plain = Labelled(voice, "sama/'s-a.m-a");
  std::unique_ptr<EmbeddedHmmSynthesisState> reference(
      Prepare(voice, voice.params, plain.get()));
  ASSERT_NE(reference, nullptr);
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  auto* mod = new TreeMap;
  // Set on the first token, this modification reaches every frame: total frames, the last end time
  // and the voiced rows all double, and the F0 factor adds ln 2 ≈ 0.693 to the log-F0 static mean
  // while the delta mean stays unchanged.
  mod->set_val("dur", new Val(std::vector<float>{2.0f}));
  mod->set_val("f0", new Val(std::vector<float>{2.0f}));
  utt->tokens().head()->set_val("voicemod", new Val(mod, true));
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      Prepare(voice, voice.params, utt.get()));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->utterance_hmm_->total_frames,
            2 * reference->utterance_hmm_->total_frames);
  EXPECT_FLOAT_EQ(FloatOf(*utt->units().tail(), "end"),
                  2 * FloatOf(*plain->units().tail(), "end"));
  const auto& rows = state->buffered_data_->lf0_pdfs_;
  const auto& before = reference->buffered_data_->lf0_pdfs_;
  ASSERT_EQ(rows.size(), 2 * before.size());
  EXPECT_FLOAT_EQ(rows.front()[0].mean,
                  before.front()[0].mean + std::log(2.0f));
  EXPECT_EQ(rows.front()[1].mean, before.front()[1].mean);
}

// Every sample of the utterance, fetched `size` at a time; the count of
// every call in `counts`.
std::vector<int16_t> Render(const Voice& voice, unsigned int size,
                            std::vector<unsigned int>* counts,
                            uint32_t* total_frames,
                            const TreeMap* params = nullptr) {
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  std::unique_ptr<SynthesisState> state(voice.voice->InitializeBuffered(
      params != nullptr ? *params : voice.params, nullptr, utt.get()));
  // Returns an empty vector on a null state; EXPECT is used rather than ASSERT because gtest's
  // ASSERT macros need a void function.
  EXPECT_NE(state, nullptr);
  std::vector<int16_t> samples;
  if (state == nullptr) return samples;
  *total_frames = static_cast<EmbeddedHmmSynthesisState*>(state.get())
                      ->utterance_hmm_->total_frames;
  std::vector<int16_t> buffer(size);
  // At most 10000 calls, so a generator that never reaches a final status still ends the loop.
  for (int calls = 0; calls < 10000; ++calls) {
    const unsigned int n = voice.voice->GenerateBuffered(nullptr, buffer.data(),
                                                         size, state.get());
    EXPECT_LE(n, size);
    counts->push_back(n);
    // Only the n samples written by this call are kept; the rest of the buffer is ignored.
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + n);
    if (state->status == SynthesisState::kFinished ||
        state->status == SynthesisState::kFailed) {
      break;
    }
    EXPECT_EQ(state->status, SynthesisState::kRunning);
  }
  EXPECT_EQ(state->status, SynthesisState::kFinished);
  EXPECT_EQ(
      voice.voice->GenerateBuffered(nullptr, buffer.data(), size, state.get()),
      0u);
  return samples;
}

TEST(BufferedGenerationTest, SameSamplesForEveryBufferSize) {
  Voice voice({});
  std::vector<unsigned int> counts;
  uint32_t total = 0;
  const std::vector<int16_t> reference = Render(voice, 4096, &counts, &total);
  // Two of the frames yield no samples, so e.g. 400 frames give 398 × 80 = 31840 samples.
  EXPECT_EQ(reference.size(), (total - 2) * 80u);
  int peak = 0;
  for (int16_t x : reference) peak = std::max(peak, std::abs(int{x}));
  EXPECT_GT(peak, 100);  // Speech, not silence.
  // 240 is exactly three frames; 81 is one sample past a frame, so calls straddle frame boundaries
  // and carry leftovers over.
  for (unsigned int size : {240u, 81u}) {
    counts.clear();
    EXPECT_EQ(Render(voice, size, &counts, &total), reference) << size;
    if (size == 81) {
      ASSERT_GE(counts.size(), 2u);
      EXPECT_EQ(counts[0], 81u);
      EXPECT_EQ(counts[1], 81u);  // 79 pending, then 2 of the next frame.
    }
  }
  counts.clear();
  EXPECT_EQ(Render(voice, 4096, &counts, &total), reference);  // Repeatable.
}

// The strongest autocorrelation lag between 2.5 and 20 ms, as a pitch.
double PitchOf(const std::vector<int16_t>& x, size_t from, size_t length) {
  double best = -1.0;
  int best_lag = 0;
  // Lags 40 to 320 at 16000 Hz span 400 Hz down to 50 Hz.
  for (int lag = 40; lag <= 320; ++lag) {
    double sum = 0.0;
    for (size_t i = from; i + lag < from + length && i + lag < x.size(); ++i) {
      sum += static_cast<double>(x[i]) * x[i + lag];
    }
    // best starts at -1, so any non-negative sum wins; if every sum is negative, best_lag stays 0
    // and the result is 0.
    if (sum > best) {
      best = sum;
      best_lag = lag;
    }
  }
  return best_lag > 0 ? 16000.0 / best_lag : 0.0;
}

TEST(BufferedGenerationTest, VowelPitchIsTheVoices) {
  Voice voice({});
  std::vector<unsigned int> counts;
  uint32_t total = 0;
  // GV widens the F0 contour; without it the vowel keeps the model's F0.
  TreeMap params = voice.params;
  ASSERT_TRUE(params.IOParsePath("hmms.use_gv", new Val(false)));
  const std::vector<int16_t> samples =
      Render(voice, 4096, &counts, &total, &params);
  // Where the stressed "a" (ln 135 Hz) lies: frame 0 gives no samples.
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  std::unique_ptr<EmbeddedHmmSynthesisState> state(
      SetUpModels(voice, voice.params, utt.get()));
  ASSERT_NE(state, nullptr);
  const auto& models = state->utterance_hmm_->models;
  // Frame 0 gives no samples, so the second model's audio starts one frame before its frame
  // offset: (first model frames - 1) × 80.
  const size_t start = (models[0]->total_duration - 1) * 80;
  const size_t length = models[1]->total_duration * 80;
  ASSERT_GT(length, 640u);
  // A 640-sample (40 ms) window centred in the second model; a length above 640 keeps it inside
  // that model.
  const double pitch = PitchOf(samples, start + length / 2 - 320, 640);
  EXPECT_NEAR(pitch, 135.0, 135.0 * 0.02);
}

TEST(BufferedGenerationTest, NoVocoderFinishesAtOnceAndForeignStatesFail) {
  Voice voice({});
  auto utt = Labelled(voice, "sama/'s-a.m-a");
  TreeMap params = voice.params;
  ASSERT_TRUE(params.IOParsePath("hmms.no_vocoder", new Val(true)));
  std::unique_ptr<SynthesisState> state(
      voice.voice->InitializeBuffered(params, nullptr, utt.get()));
  ASSERT_NE(state, nullptr);
  int16_t buffer[160];
  // With no_vocoder the first call writes nothing and finishes the state at once.
  EXPECT_EQ(voice.voice->GenerateBuffered(nullptr, buffer, 160, state.get()),
            0u);
  EXPECT_EQ(state->status, SynthesisState::kFinished);

  // A plain SynthesisState is not one this voice built: the call writes nothing and marks it
  // failed, logging into the capture.
  SynthesisState foreign;
  LogCapture log;
  EXPECT_EQ(voice.voice->GenerateBuffered(nullptr, buffer, 160, &foreign), 0u);
  EXPECT_EQ(foreign.status, SynthesisState::kFailed);
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
