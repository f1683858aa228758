// The synthesis filter of the HMM synthesizers: turns one frame of spectral
// parameters and one frame of excitation into one frame of 16-bit speech.
// Per sample the excitation is scaled, filtered with coefficients that move
// linearly from the previous frame's to this frame's, then passed through the
// optional low-shelf equaliser and the compressor and truncated toward zero.
//
// Three modes, fixed by Initialize:
// - mel-cepstral: the MLSA filter of the mel-cepstrum c[0..m], the excitation
//   scaled by the output gain and exp(c[0]);
// - line-spectral-pair (gamma stage not 0): the frame [K, w1..wm] becomes the
//   normalised mel-generalised cepstrum filtered by `stage` warped all-pole
//   sections, the excitation scaled by the output gain and K;
// - warped-lattice ("mcep_wlf" on a mel-cepstral voice): the mel-cepstrum
//   becomes the reflection coefficients of a warped all-pole lattice, the
//   excitation scaled by the conversion's gain (not by the output gain).
// Every mode can scale the poles of each frame (PoleScalingPostfilter).

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_MLSA_VOCODER_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_MLSA_VOCODER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/dsp/core/dynamic_range_compression.h"
#include "speech/tavo/engine/dsp/core/low_shelf_equalizer.h"
#include "speech/tavo/engine/hmm/core/synthesis_control_params.h"
#include "speech/tavo/engine/hmm/dsp/pole_scaling_postfilter.h"
#include "speech/tavo/engine/hmm/dsp/sptk.h"
#include "speech/tavo/engine/hmm/dsp/warped_lattice_filter.h"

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
  // frame period (at least 1). Fails with an Error for bad sizes, an unknown
  // compressor name, stage 0 without mel-cepstra, in line-spectral-pair mode
  // for "postfilter_coef" outside (0, 1] or a stage above 16, in
  // warped-lattice mode for a filter order outside 2 ... N - 1 or an FFT size
  // N other than 64, 128, 256, 512.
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

  // Frees the coefficients, scratch and pole-scaling postfilter; Initialize
  // must run again before use.
  void Clear();

  // After Initialize (which detaches it): scales every frame k whose scale
  // vector k + 1 exists with postfilter (scales, not owned, outlive the
  // vocoder's use) and primes the history on scale vector 0. Ignored with
  // fewer than 2 vectors.
  void AttachPoleScaling(std::unique_ptr<PoleScalingPostfilter> postfilter,
                         const std::vector<std::vector<float>>* scales);
  // Index of the frame about to be filtered, for pole scaling.
  void set_frame_index(int index) { frame_index_ = index; }

  bool line_spectral_pair_mode() const { return lsp_mode_; }
  bool warped_lattice_mode() const { return wlf_mode_; }
  bool fixed_point() const { return fixed_point_; }
  const WarpedLatticeFilter& lattice() const { return lattice_; }
  int order() const { return order_; }
  int frame_period() const { return frame_period_; }

 private:
  // Target coefficients of a frame into b; false (Error) when the frame holds
  // a value that is not finite.
  bool Prepare(const SynthParams& params, float* frame, float* b);
  // Pole scaling of frame[0..m] when attached and the frame has a scale.
  void ScalePoles(float* frame);
  // The sample loops of the line-spectral-pair and mel-cepstral modes and of
  // the warped-lattice mode; the coefficients move from c to cc.
  void FilterCepstral(const SynthParams& params, int16_t* out,
                      const float* excitation);
  void FilterLattice(const SynthParams& params, float g1, int16_t* out,
                     const float* excitation);
  // Equaliser, compressor and truncation of one filtered sample.
  int16_t Output(const SynthParams& params, float x);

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
  bool lsp_mode_ = false;
  bool wlf_mode_ = false;
  bool fixed_point_ = false;
  LspScratch lsp_scratch_;
  EnergyScratch energy_scratch_;
  int frame_index_ = 0;
  const std::vector<std::vector<float>>* scales_ = nullptr;
  std::unique_ptr<PoleScalingPostfilter> pole_scaling_;
  std::vector<float> scale_history_;
  WarpedLatticeFilter lattice_;
  DynamicRangeCompression compressor_;
  tavo::dsp::LowShelfEqualizer equalizer_;
};

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_MLSA_VOCODER_H_
