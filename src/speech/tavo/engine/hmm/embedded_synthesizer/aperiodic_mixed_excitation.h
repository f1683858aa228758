// Excitation type 0 ("ap_server") of the streaming synthesizer: the
// FFT-based band mixing of pulses and noise, fed frame by frame from the
// band-aperiodicity stream of the utterance.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/hmm/dsp/me_ap_excitation.h"
#include "speech/tavo/engine/hmm/math/matrix_proxy.h"

namespace speech {
namespace tavo {
namespace hmm {

class HmmVoice;

namespace embedded {
class EmbeddedHmmSynthesisState;
}  // namespace embedded

namespace dsp {
namespace embedded {

class AperiodicMixedExcitation {
 public:
  // Creates the engine for the voice's rate; false after an error line.
  bool Initialize(const HmmVoice& voice);
  bool ready() const { return engine_ != nullptr; }

  // Frame 0 from the first F0 values (one per frame, from frame 0);
  // primes the band-aperiodicity stream.
  bool GenerateFirst(hmm::embedded::EmbeddedHmmSynthesisState* state,
                     const std::vector<float>& f0s, float* out, bool quiet);
  // The next frame at F0 `f0`.
  bool GenerateNext(hmm::embedded::EmbeddedHmmSynthesisState* state, float f0,
                    float* out, bool quiet);

 private:
  // Stores the stream's band aperiodicities and `f0` as frame `row`'s.
  void Store(hmm::embedded::EmbeddedHmmSynthesisState* state, size_t row,
             float f0);

  std::unique_ptr<::speech::tavo::dsp::me::MeApExcitation> engine_;
  int32_t frame_ = 0;
  std::vector<float> f0s_;           // One per frame of the utterance.
  std::vector<float> aperiodicity_;  // Frames x static dimension.
  MatrixProxy<float> rows_{nullptr, 0};
};

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_APERIODIC_MIXED_EXCITATION_H_
