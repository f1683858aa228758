// The FFT-based mixed excitation of HMM voices whose "me" stream carries
// aperiodicity ("ap_server"): at every pitch mark a pulse is built in the
// frequency domain as a mixture of a dispersed, high-passed pulse and a
// decaying noise burst, weighted bin by bin by the frame's aperiodicity, and
// overlap-added; unvoiced stretches get white Gaussian noise. A driver calls
// GenerateFirstFrame once per utterance and GenerateFrame with frame indices
// 1, 2, 3, ...; the call with index f delivers positions (f - 1) S ... f S - 1,
// so the calls with indices 0 and 1 both deliver positions 0 ... S - 1.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_ME_AP_EXCITATION_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_ME_AP_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "speech/tavo/engine/dsp/core/cmplx.h"
#include "speech/tavo/engine/hmm/dsp/ap_bands.h"
#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/hmm/math/matrix_proxy.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

// The FFT size of the generator at a rate: 512 at 16000 Hz, 2048 at 22050 and
// 44100 Hz; otherwise logs an Error and returns 0.
int DspApFFTSize(int sample_rate);

struct PartialExcitation {
  std::vector<float> samples;  // 2N; pulses are overlap-added here
  float position = 0;          // write position of the next pulse
};

class MeApExcitation {
 public:
  explicit MeApExcitation(uint32_t sample_rate);
  ~MeApExcitation();

  // Builds the tables; fails (Error) for rates without a band layout or an
  // FFT size. The flag is not used.
  bool Init(bool unused = false);

  // The aperiodicity layout of the rows of ap (ApType); set before each frame.
  void set_ap_type(int type) { ap_type_ = type; }

  // The first S samples of an utterance of num_frames frames; f0s holds one
  // F0 per frame (Hz, 0 unvoiced; a negative or non-finite value counts as
  // 0), row j of ap frame j's aperiodicity. On a failure (not initialised,
  // S outside 1 ... N/2, no frames, rows too short) logs an Error and writes S
  // zeros.
  void GenerateFirstFrame(const std::vector<float>& f0s,
                          const hmm::MatrixProxy<float>& ap, int frame_shift,
                          int num_frames, float* out, bool unused = false);

  // The frame with index frame_index (1, 2, ...). quiet: no pulses, and the
  // unvoiced noise has variance 0.001 instead of 2.
  void GenerateFrame(const std::vector<float>& f0s,
                     const hmm::MatrixProxy<float>& ap, int frame_shift,
                     int num_frames, unsigned frame_index, float* out,
                     bool quiet);

  uint32_t fft_size() const { return fft_size_; }

 private:
  // Checks of every call; false after an Error.
  bool CheckCall(const std::vector<float>& f0s,
                 const hmm::MatrixProxy<float>& ap, int frame_shift,
                 int num_frames) const;
  float F0At(const std::vector<float>& f0s, size_t j) const;
  // The 1-based fractional frame of sample i, from the frame map.
  float FrameAt(size_t i) const {
    return frame_map_[i < frame_map_.size() ? i : frame_map_.size() - 1];
  }
  // Places pulses while the pulse position is below end; with_stops also
  // stops 10 + N samples before the total length and at the end of the F0
  // values.
  void PlacePulses(const std::vector<float>& f0s,
                   const hmm::MatrixProxy<float>& ap, float end,
                   bool with_stops);
  void PlacePulse(const std::vector<float>& f0s,
                  const hmm::MatrixProxy<float>& ap);
  float LimitCorrectF0(const std::vector<float>& f0s, float p,
                       uint32_t j) const;
  void ComputeFrequencyPhase(float t);
  void ComputeNoiseEnvelope(float period);
  void UpdateExcitation(float period, float f0);

  float crossover_frequency_ = 4000;
  float smoothing_width_ = 70;
  float group_delay_spread_ = 0.8f;
  float time_scale_ = 1.0f;
  uint32_t fft_size_;
  uint32_t sample_rate_;
  float bin_spacing_;
  int ap_type_ = kApBandsDb;
  bool initialized_ = false;
  math::Random<float> random_;

  std::vector<float> high_frequency_weight_;
  std::vector<float> overlap_window_;
  std::vector<float> bin_frequency_;
  std::vector<float> wrap_ramp_;
  std::vector<float> smoothing_kernel_;
  std::unique_ptr<ApBands> bands_;
  std::unique_ptr<AperiodicityConverter> converter_;

  complex_vector<float> scratch_;
  std::vector<float> time_shifted_pulse_;
  complex_vector<float> pulse_spectrum_;
  complex_vector<float> noise_spectrum_;
  complex_vector<float> high_pass_;
  complex_vector<float> delay_;
  std::vector<float> hann_;

  // Per utterance.
  std::vector<unsigned> mirror_;
  complex_vector<float> dispersion_;
  PartialExcitation accumulator_;
  std::vector<float> noise_;
  float noise_offset_ = 0;
  uint32_t total_length_ = 0;
  std::vector<float> frame_map_;
  uint32_t first_capped_ = 0;
  std::vector<float> frame_starts_;
  float pulse_position_ = 0;
  uint32_t rounded_pulse_position_ = 0;
  uint32_t pulse_frame_ = 0;
  float next_pulse_frame_ = 0;
  float noise_position_ = 0;
  uint32_t noise_frame_ = 0;
  int frame_shift_ = 0;
  int num_frames_ = 0;
};

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_ME_AP_EXCITATION_H_
