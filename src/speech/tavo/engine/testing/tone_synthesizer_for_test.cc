/*
 * Plays a unit stream as a row of fixed-length sine tones, one per unit item, so the engine's
 * streaming and timing paths run without a real voice. InitStreaming puts a ToneState at the head
 * of the units stream. UnitsToWaveStreamed then fills the caller's buffer sample by sample, moves
 * to the next item after kToneSamples samples and stamps each finished item's cumulative "end"
 * time. UnitsToWaveWhole and Synthesize drive that same loop in 512-sample chunks until the state
 * reports finished, then replace the output's wave.
 */
#include "speech/tavo/engine/testing/tone_synthesizer_for_test.h"

#include <cmath>
#include <memory>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"
#include "speech/tavo/engine/synthesizer/output_info_builder.h"
#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"
#include "speech/tavo/engine/synthesizer/voice_info.h"

namespace speech {
namespace tavo {
namespace testing_util {
namespace {

// Where the stream is: the item sounding and how much of its tone is out.
class ToneState : public SynthesisState {
 public:
  // The unit item now sounding; null once every item has played.
  LinguisticItem* item = nullptr;
  // Items already finished; sets the pitch and the "end" time.
  int index = 0;
  // Samples of the current item's tone already written, from 0 to kToneSamples - 1.
  int offset = 0;
};

}  // namespace

const char kToneSynthesizerForTestName[] = "tone_for_test";

void RegisterToneSynthesizerForTest() {
  SynthesizerFactory::Register(kToneSynthesizerForTestName,
                               &SynthesizerFactoryFn<ToneSynthesizerForTest>);
}

// The units are whatever WordIdsToUtterance leaves in the utterance; no further unit selection is
// done.
bool ToneSynthesizerForTest::WordIdsToUnits(SynthesisOutput* output) const {
  return WordIdsToUtterance(output);
}

bool ToneSynthesizerForTest::UnitsToWaveWhole(SynthesisOutput* output) const {
  std::unique_ptr<SynthesisState> state(InitStreaming(output));
  if (state == nullptr) return false;
  std::vector<int16_t> samples;
  short buffer[512];
  // A failed chunk returns false before the wave is touched, so the output keeps its previous
  // wave.
  while (state->status != SynthesisState::kFinished) {
    const int written = UnitsToWaveStreamed(output, buffer, 512, state.get());
    if (state->status == SynthesisState::kFailed) return false;
    samples.insert(samples.end(), buffer, buffer + written);
  }
  delete output->wave_;
  output->wave_ = new Wave;
  output->wave_->set_sample_rate(kSampleRate);
  *output->wave_->mutable_samples() = samples;
  return true;
}

SynthesisState* ToneSynthesizerForTest::InitStreaming(
    SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) {
    TAVO_ERROR("No utterance to play");
    return nullptr;
  }
  // The caller owns the state; a null units head means the first streamed call writes nothing and
  // finishes at once.
  ToneState* state = new ToneState;
  state->item = output->utterance_->units().head();
  return state;
}

int ToneSynthesizerForTest::UnitsToWaveStreamed(SynthesisOutput* output,
                                                short* buffer,
                                                unsigned int size,
                                                SynthesisState* state) const {
  ToneState* tone = dynamic_cast<ToneState*>(state);
  // A state not made by InitStreaming gets 0 back, and its status is left as it was.
  if (tone == nullptr) return 0;
  if (output == nullptr || output->utterance_ == nullptr ||
      (buffer == nullptr && size > 0)) {
    tone->status = SynthesisState::kFailed;
    return 0;
  }
  unsigned int written = 0;
  while (written < size && tone->item != nullptr) {
    // A different pitch per item, 200 to 550 Hz.
    const double frequency = 200.0 + 50.0 * (tone->index % 8);
    buffer[written++] = static_cast<short>(
        4000.0 * std::sin(2.0 * M_PI * frequency * tone->offset / kSampleRate));
    // After item 2 ends: (2 + 1) * 800 / 16000 = 0.15 s.
    if (++tone->offset == kToneSamples) {
      feature_values::SetFloat(
          tone->item, "end",
          static_cast<float>(tone->index + 1) * kToneSamples / kSampleRate);
      tone->item = tone->item->next();
      ++tone->index;
      tone->offset = 0;
    }
  }
  // If the buffer fills exactly as the last tone ends, item is already null, so this same call
  // reports finished.
  tone->status = tone->item == nullptr ? SynthesisState::kFinished
                                       : SynthesisState::kRunning;
  return static_cast<int>(written);
}

bool ToneSynthesizerForTest::GenerateOutputInfo(
    const SynthesisOutput* output, output_info::Utterance* info) const {
  // Returns true whatever the builder produced.
  output_info::BuildOutputInfoUtterance(output, info);
  return true;
}

bool ToneSynthesizerForTest::Synthesize(
    SynthesisOutput* output, int /*n_best*/, const Track* /*natural*/,
    const LinguisticUtterance* /*reference*/) const {
  return UnitsToWaveWhole(output);
}

bool ToneSynthesizerForTest::LoadVoice(FileResource* voice) {
  VoiceInfo info;
  // Set before the check, so after a failed load voice_type() holds kUnknown, not -1.
  voice_type_ = info.Load(voice);
  if (voice_type_ == VoiceInfo::kUnknown) {
    TAVO_ERROR("Voice file \"%s\" has no voice header",
               voice->filename().c_str());
    return false;
  }
  return true;
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
