// Excitation type 1 ("ap_embedded") of the streaming synthesizer: cosine
// harmonics and noise mixed per band by the band-aperiodicity stream, the
// harmonics following a short look-ahead ring of F0 values.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/hmm/dsp/embedded_generators.h"
#include "speech/tavo/engine/hmm/dsp/me_embedded.h"

namespace speech {
namespace tavo {
namespace hmm {

class HmmVoice;

namespace embedded {
class EmbeddedHmmSynthesisState;
}  // namespace embedded

namespace dsp {
namespace embedded {

class CosineEmbeddedMixedExcitation {
 public:
  using Engine = ::speech::tavo::dsp::me::MeEmbedded<
      ::speech::tavo::dsp::me::CosineExcitationImplBuf>;

  // Creates the engine for the voice's frame period and rate (16000 and
  // 22050 Hz only); false after error lines.
  bool Initialize(const HmmVoice& voice);
  bool ready() const { return engine_ != nullptr; }

  // How many frames the F0 ring looks ahead (E): the first call takes the
  // F0 values of frames 0 ... E.
  static int LookAhead(int frame_length);

  bool GenerateFirst(hmm::embedded::EmbeddedHmmSynthesisState* state,
                     const std::vector<float>& f0s, float* out);
  // The next frame; `f0` is the F0 of the frame E frames ahead.
  bool GenerateNext(hmm::embedded::EmbeddedHmmSynthesisState* state, float f0,
                    float* out);

 private:
  // One frame from the stream's band aperiodicities, then `f0` into the ring.
  bool Frame(hmm::embedded::EmbeddedHmmSynthesisState* state, float f0,
             float* out);

  std::unique_ptr<Engine> engine_;
  int32_t frame_ = 0;
};

}  // namespace embedded
}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_COSINE_EMBEDDED_MIXED_EXCITATION_H_
