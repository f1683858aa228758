// A synthesizer for tests, registered as "tone_for_test" by
// RegisterToneSynthesizerForTest (test programs call it before they create
// a synthesizer from a project that names it).
//
// Its voice file is only the voice-info line. It builds the utterance with
// WordIdsToUtterance and plays one short tone per unit item,
// stamping the item's "end" (seconds) when its tone is complete, so that
// timing info and the engine's streaming loop can be tested without a voice.

#ifndef SPEECH_TAVO_ENGINE_TESTING_TONE_SYNTHESIZER_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_TESTING_TONE_SYNTHESIZER_FOR_TEST_H_

#include "speech/tavo/engine/synthesizer/synthesizer.h"

namespace speech {
namespace tavo {
namespace testing_util {

// The name the synthesizer is registered under.
extern const char kToneSynthesizerForTestName[];

// Enters the tone synthesizer into the synthesizer registry.
void RegisterToneSynthesizerForTest();

class ToneSynthesizerForTest : public Synthesizer {
 public:
  static constexpr int kSampleRate = 16000;
  // Each unit item sounds for 50 ms.
  static constexpr int kToneSamples = 800;

  bool WordIdsToUnits(SynthesisOutput* output) const override;
  // Streams the whole utterance into a new wave of the output.
  bool UnitsToWaveWhole(SynthesisOutput* output) const override;
  SynthesisState* InitStreaming(SynthesisOutput* output) const override;
  int UnitsToWaveStreamed(SynthesisOutput* output, short* buffer,
                          unsigned int size,
                          SynthesisState* state) const override;
  bool GenerateOutputInfo(const SynthesisOutput* output,
                          output_info::Utterance* info) const override;
  // The same as UnitsToWaveWhole.
  bool Synthesize(SynthesisOutput* output, int n_best, const Track* natural,
                  const LinguisticUtterance* reference) const override;
  int SamplingRate() const override { return kSampleRate; }
  // Reads the voice-info line; false when it names no voice type.
  bool LoadVoice(FileResource* voice) override;

  // The type the voice file named (VoiceInfo::Type), -1 before loading.
  int voice_type() const { return voice_type_; }

 private:
  int voice_type_ = -1;
};

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TESTING_TONE_SYNTHESIZER_FOR_TEST_H_
