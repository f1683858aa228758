// The Synthesizer shared by the HMM synthesizers: it owns one HMM voice,
// loads it, checks a request's speaker transform against it and hands
// whole-utterance and streamed synthesis to it. Subclasses choose the voice
// family through MakeVoice.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SYNTHESIZER_COMMON_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SYNTHESIZER_COMMON_H_

#include <memory>

#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/synthesizer/synthesizer.h"
#include "speech/tavo/public/linear_transform.pb.h"

namespace speech {
namespace tavo {
namespace hmm {

class SynthesizerCommon : public Synthesizer {
 public:
  SynthesizerCommon() = default;
  ~SynthesizerCommon() override = default;

  // Builds the utterance, then Synthesize with no prosody track.
  bool WordIdsToUnits(SynthesisOutput* output) const override;
  bool UnitsToWaveWhole(SynthesisOutput* output) const override;
  SynthesisState* InitStreaming(SynthesisOutput* output) const override;
  // The voice's sample count, unchanged.
  int UnitsToWaveStreamed(SynthesisOutput* output, short* buffer,
                          unsigned int size,
                          SynthesisState* state) const override;
  bool GenerateOutputInfo(const SynthesisOutput* output,
                          output_info::Utterance* info) const override;
  // Attaches an empty wave (16000 Hz) and an empty F0 track; true.
  bool Synthesize(SynthesisOutput* output, int n_best, const Track* natural,
                  const LinguisticUtterance* reference) const override;
  // The voice's sample rate, -1 without a voice.
  int SamplingRate() const override;
  // Reads the voice-info line, makes the voice with MakeVoice and loads it;
  // a loaded voice replaces the one held before. False after an error line,
  // the synthesizer then holding no voice.
  bool LoadVoice(FileResource* file) override;

  // A new empty voice of this synthesizer's family for the file at the
  // position after the voice-info line, or null after an error line.
  virtual HmmVoice* MakeVoice(FileResource* file) const = 0;

  // Whether `transforms` fits the loaded voice: its checksum, a CMLLR
  // transform, inverted blocks. Logs the first failure.
  bool IsValidTransform(const SpeakerTransformsProto& transforms) const;

  const HmmVoice* voice() const { return voice_.get(); }

 private:
  // The request's transform when the voice accepts it, else null (with a
  // warning for a refused one).
  const SpeakerTransformsProto* SelectTransform(
      const SynthesisOutput* output) const;

  std::unique_ptr<HmmVoice> voice_;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SYNTHESIZER_COMMON_H_
