// Excitation types 5 ("mirelo_mcep") and 6 ("mirelo_mcep_band_ap") of the
// streaming synthesizer: each frame's F0, static mel-cepstrum and
// aperiodicities go to the Mirelo harmonic vocoder, which hands back one
// frame of speech once enough pitch periods are complete.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_MIRELO_SYNTHESIZER_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_MIRELO_SYNTHESIZER_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/vocoder/mirelo.h"

namespace speech {
namespace tavo {
namespace hmm {

class HmmVoice;
class RlsMlParameterStream;

namespace embedded {
class EmbeddedHmmSynthesisState;
}  // namespace embedded

namespace dsp {
namespace embedded {

class MireloSynthesizer {
 public:
  // The status of a frame that gave no samples yet.
  static constexpr int kNoSamples = 4;
  // The aperiodicity cepstrum of a voice without an aperiodicity stream:
  // one strongly negative value, so every harmonic is periodic.
  static constexpr float kPeriodicAperiodicity = -20.0f;

  // Sets the vocoder up for type 5 or 6 and the voice's frame period and
  // rate. `with_aperiodicity`: the utterance generates the band-aperiodicity
  // stream; without it only type 5 runs. False after error lines.
  bool Initialize(const HmmVoice& voice, int exc_type, bool with_aperiodicity);
  bool ready() const { return mirelo_.ready(); }

  // Frame 0 at F0 initial_f0s[0]; primes the streams.
  bool GenerateFirst(hmm::embedded::EmbeddedHmmSynthesisState* state,
                     const std::vector<float>& initial_f0s, float* out);
  bool GenerateNext(hmm::embedded::EmbeddedHmmSynthesisState* state, float f0,
                    float* out);

 private:
  // Pushes the streams' current frame; writes a frame of samples to `out`
  // with status 1 when one is ready, else sets status 4.
  bool PushAndSynthesizeIfPossible(
      const RlsMlParameterStream& spectrum,
      const RlsMlParameterStream* aperiodicity, float f0,
      hmm::embedded::EmbeddedHmmSynthesisState* state, float* out);

  int32_t frame_ = 0;
  int32_t type_ = 0;
  bool with_aperiodicity_ = false;
  vocoder::Mirelo mirelo_;
  std::vector<float> amplitudes_;
  std::vector<float> aperiodicities_;
  std::vector<float> waveform_;
};

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_MIRELO_SYNTHESIZER_H_
