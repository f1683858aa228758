// Shapes the sampled harmonics of a Mirelo frame before synthesis: unvoiced
// frames get their lowest harmonics tapered and random phases; voiced frames
// get a random phase perturbation growing with the aperiodicity, an
// aperiodicity floor rising to 1 from 5200 to 5600 Hz, none below 750 Hz, and
// none at all in the first 20 ms of voicing. Keeps the running voiced
// duration of the driver.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SHAPING_H_
#define SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SHAPING_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/dsp/core/interpolator_linear.h"
#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/vocoder/speech_frame.h"

namespace speech {
namespace tavo {
namespace vocoder {

template <typename T, typename R>
class ProcessHarmonicSpectra {
 public:
  static constexpr int kSigmoidSize = 30;

  ProcessHarmonicSpectra() = default;
  // The interpolators point into the object's own tables.
  ProcessHarmonicSpectra(const ProcessHarmonicSpectra&) = delete;
  ProcessHarmonicSpectra& operator=(const ProcessHarmonicSpectra&) = delete;

  void Initialize(T sampling_rate, int frame_shift);

  // Shapes a sampled frame in place and marks it processed; a frame already
  // processed is left alone. False, with an Error, for a frame failing
  // Sanity (left unprocessed).
  bool Process(SpeechFrame<T>* frame);

  int32_t frame_shift() const { return frame_shift_; }
  int32_t onset_length() const { return onset_length_; }
  bool aperiodicity_enabled = true;
  // Maintained by the driver: 0 after an unvoiced frame, plus the frame
  // shift for each voiced frame.
  int32_t voiced_duration = 0;

  // The phase-perturbation weight of an aperiodicity (0 ... 1).
  T PerturbationWeight(T aperiodicity) {
    return curve_.Interpolate(aperiodicity);
  }

 private:
  using Interpolator =
      sigmod::InterpolatorBase<T, sigmod::InterpolatorLinear<T>>;

  T sampling_rate_ = 0;
  T hz_to_steps_ = 0;
  T high_band_start_ = 5200;
  int32_t onset_length_ = 0;
  T sigmoid_slope_ = 10;
  std::vector<std::vector<T>> sigmoid_tables_;
  std::vector<T> sigmoid_knots_;
  int32_t half_cycle_ = 256;
  int32_t frame_shift_ = 0;
  R random_;
  std::vector<T> ramp_values_;
  std::vector<T> high_band_knots_;
  Interpolator high_band_floor_;
  std::vector<T> low_band_knots_;
  Interpolator low_band_gate_;
  Interpolator curve_;
};

extern template class ProcessHarmonicSpectra<float, math::Random<float>>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SHAPING_H_
