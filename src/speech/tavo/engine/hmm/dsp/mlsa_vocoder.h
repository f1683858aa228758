// The MLSA synthesis filter of the HMM synthesizers: turns one frame of
// mel-cepstrum and one frame of excitation into one frame of 16-bit speech.
// Per sample the excitation is scaled by the output gain and exp(c[0]),
// filtered with coefficients that move linearly from the previous frame's to
// this frame's, then passed through the optional low-shelf equaliser and the
// compressor and truncated toward zero.
//
// Only the mel-cepstral mode is available: Initialize refuses the
// line-spectral-pair mode (gamma stage not 0) and the warped-lattice mode
// ("mcep_wlf").

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_MLSA_VOCODER_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_MLSA_VOCODER_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/dsp/core/dynamic_range_compression.h"
#include "speech/tavo/engine/dsp/core/low_shelf_equalizer.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/dsp/sptk.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

class MlsaVocoder {
 public:
  MlsaVocoder() = default;
  ~MlsaVocoder() { Clear(); }

  MlsaVocoder(const MlsaVocoder&) = delete;
  MlsaVocoder& operator=(const MlsaVocoder&) = delete;

  // Sets the vocoder up for cepstral order m (1 ... 1000), the rate and the
  // frame period (at least 1). Fails with an Error for the modes not
  // available, bad sizes and an unknown compressor name.
  bool Initialize(const SynthParams& params, int m, int sample_rate,
                  int frame_period, unsigned stage, bool mel_cepstral);

  // Prepares the coefficients from the first frame (frame[0..m], modified in
  // place by the postfilter's conversion); writes no samples.
  void FilterFirstFrame(const SynthParams& params, float* frame, int m);

  // Filters frame-period excitation samples into out, the coefficients moving
  // from the previous frame's to this frame's. A frame with a value that is not
  // finite keeps the previous coefficients; an excitation sample that is not
  // finite counts as 0. Without a successful Initialize, or with another order
  // than the initialised one, out gets zeros.
  void FilterNextFrame(const SynthParams& params, float* frame, int m,
                       int16_t* out, const float* excitation);

  // Frees the coefficients and scratch; Initialize must run again before use.
  void Clear();

  int order() const { return order_; }
  int frame_period() const { return frame_period_; }

 private:
  // Target coefficients of a frame into b; false (Error) when the frame holds
  // a value that is not finite.
  bool Prepare(const SynthParams& params, float* frame, float* b);

  int frame_period_ = 0;
  int interpolation_period_ = 1;
  int pade_order_ = 5;
  float first_frame_ = -1;
  int order_ = 0;
  // c, cc, cinc and the filter memory d, carved from one allocation.
  std::vector<float> storage_;
  float* c_ = nullptr;
  float* cc_ = nullptr;
  float* cinc_ = nullptr;
  float* d_ = nullptr;
  float sample_rate_ = 0;
  int stage_ = 0;
  float gamma_ = 0;
  EnergyScratch energy_scratch_;
  DynamicRangeCompression compressor_;
  tavo::dsp::LowShelfEqualizer equalizer_;
};

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_MLSA_VOCODER_H_
