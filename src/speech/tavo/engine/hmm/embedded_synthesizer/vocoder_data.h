// The frame-by-frame vocoder of one streaming utterance: F0 from the log-F0
// stream, the excitation of each frame (pulses, FFT-based or cosine mixed
// excitation) and the MLSA synthesis filter fed from the mel-cepstrum
// stream; or, for the harmonic vocoder types, its speech through the
// output gain, equaliser and compressor.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_VOCODER_DATA_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_VOCODER_DATA_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/dsp/core/dynamic_range_compression.h"
#include "speech/tavo/engine/dsp/core/low_shelf_equalizer.h"
#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"
#include "speech/tavo/engine/hmm/dsp/pulse_excitation.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/aperiodic_mixed_excitation.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/cosine_embedded_mixed_excitation.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/mirelo_synthesizer.h"

namespace speech {
namespace tavo {
namespace hmm {

class HmmVoice;
struct SynthParams;

namespace embedded {
class EmbeddedHmmSynthesisState;
}  // namespace embedded

namespace dsp {
namespace embedded {

class VocoderData {
 public:
  VocoderData();
  ~VocoderData();
  VocoderData(const VocoderData&) = delete;
  VocoderData& operator=(const VocoderData&) = delete;

  // Sets up the filter and the excitation of the options' excitation type;
  // false after an error line when the excitation cannot be set up. A
  // failed part is remembered, and a frame call that needs it fails.
  // `with_aperiodicity`: the utterance generates the band-aperiodicity
  // stream (a voice without it runs the harmonic vocoder without).
  bool Initialise(const SynthParams& cfg, const HmmVoice& voice,
                  bool with_aperiodicity);

  // F0 (Hz, 0 when unvoiced) of the frames before the first excitation.
  bool GenerateFirstF0s(hmm::embedded::EmbeddedHmmSynthesisState* state,
                        std::vector<float>* f0s);
  // The F0 of `frame` when it is the first voiced one (primes the stream).
  void GenerateFirstF0(hmm::embedded::EmbeddedHmmSynthesisState* state,
                       unsigned frame, float* f0);
  // The F0 of `frame`; the log-F0 stream advances on voiced frames only.
  // With the cosine excitation, whose F0 ring looks E frames ahead, the F0
  // made for `frame` is that of frame + E, voicing tested there.
  bool GenerateNextF0(hmm::embedded::EmbeddedHmmSynthesisState* state,
                      unsigned frame, float* f0);
  bool ExcitationGenerateFirst(hmm::embedded::EmbeddedHmmSynthesisState* state,
                               const std::vector<float>& f0s,
                               float* excitation);
  bool ExcitationGenerateNext(hmm::embedded::EmbeddedHmmSynthesisState* state,
                              float f0, float* excitation);
  // Primes the mel-cepstrum stream and the filter for frame 0.
  bool SynthesisFilterPrepare(hmm::embedded::EmbeddedHmmSynthesisState* state);
  // Writes one frame of samples of frame `frame` to `out`: the filtered
  // excitation, or the harmonic vocoder's speech of the frame.
  bool SynthesisFilterGenerateSamples(
      hmm::embedded::EmbeddedHmmSynthesisState* state, unsigned frame,
      int16_t* out);

  // The F0 of log-F0 stream value `x`: the inverse Box-Cox transform with
  // `lambda` (exp for 0), then the options' scaling; (0, 10) becomes 0.
  static float ConvertF0(const SynthParams& cfg, float lambda, float x);

  // One harmonic-vocoder sample through the output gain, the equaliser
  // (when on) and the compressor, truncated to 16 bits.
  int16_t OutputSample(const SynthParams& cfg, float sample);

  int32_t voiced_frame_count() const { return voiced_frame_count_; }
  // Frames the F0 of a frame call looks ahead (E).
  int32_t f0_look_ahead() const { return f0_look_ahead_; }

 private:
  // One step of the log-F0 stream and the F0 of its output.
  float StepF0(hmm::embedded::EmbeddedHmmSynthesisState* state);
  // Whether the options' excitation is the harmonic vocoder.
  bool Harmonic(const SynthParams& cfg) const;

  std::unique_ptr<MlsaVocoder> mlsa_vocoder_;
  CosineEmbeddedMixedExcitation cosine_excitation_;
  std::unique_ptr<PulseExcitation> pulse_excitation_;
  AperiodicMixedExcitation aperiodic_excitation_;
  MireloSynthesizer mirelo_synthesizer_;
  DynamicRangeCompression compressor_;
  ::speech::tavo::dsp::LowShelfEqualizer low_shelf_equalizer_;
  int32_t voiced_frame_count_ = 0;
  int32_t f0_look_ahead_ = 0;
  bool filter_ready_ = false;
  bool output_ready_ = false;  // The harmonic vocoder's output stage.
  std::vector<float> frame_;   // The filter's copy of a spectrum frame.
};

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_VOCODER_DATA_H_
