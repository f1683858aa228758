// Renders the test vowel through each excitation generator and the MLSA
// vocoder, frame by frame as the HMM synthesizers' drivers do: for tests,
// the vocoder_wav tool and benchmarks.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_VOCODER_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_VOCODER_FOR_TEST_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

enum class ExcitationKind {
  kPulses,          // PulseExcitation
  kApServer,        // MeApExcitation
  kCosine,          // MeEmbedded over CosineExcitationImpl
  kCosineRing,      // MeEmbedded over CosineExcitationImplBuf
  kEmbeddedPulses,  // MeEmbedded over PulsesExcitationImpl
};

// Every kind, and its name ("pulses", "ap_server", "ap_embedded",
// "ap_embedded_ring", "ap_embedded_pulses").
const std::vector<ExcitationKind>& AllExcitationKinds();
const char* ExcitationName(ExcitationKind kind);

// The vocoder's synthesis filter.
enum class FilterKind {
  kMlsa,           // mel-cepstral mode
  kLsp,            // line-spectral-pair mode, stage 1, fixed point
  kWarpedLattice,  // warped-lattice mode, order 40, 256-point conversion
};

struct RenderOptions {
  FilterKind filter = FilterKind::kMlsa;
  int sample_rate = 16000;
  int frame_shift = 80;
  int order = 24;
  float alpha = 0.42f;
  float beta = 0.0f;      // postfilter coefficient
  float log_gain = 6.0f;  // added to c[0]
  float ap_db = -40.0f;   // every band's aperiodicity
};

// One excitation frame per F0 value, each filtered with the vowel. Empty (and
// an Error logged) when a set-up fails.
std::vector<int16_t> RenderVowel(ExcitationKind kind,
                                 const std::vector<float>& f0s,
                                 const RenderOptions& options);

// Only the excitation of the same frames.
std::vector<float> RenderExcitation(ExcitationKind kind,
                                    const std::vector<float>& f0s,
                                    const RenderOptions& options);

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_VOCODER_FOR_TEST_H_
