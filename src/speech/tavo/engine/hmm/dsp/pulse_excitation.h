// The plain excitation of the MLSA vocoder: a pulse train at the pitch period
// (pulses of height sqrt(period), so the mean power is 1 per sample) in voiced
// frames and unit-variance Gaussian noise in unvoiced ones. Within a voiced
// frame that follows a voiced frame the period glides linearly from the old
// value to the new one; a frame on either side of a voicing change is noise.
// The noise comes from a private generator whose state starts at 1, so two
// objects given the same F0 values give the same samples.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_PULSE_EXCITATION_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_PULSE_EXCITATION_H_

#include <cstdint>

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

class PulseExcitation {
 public:
  PulseExcitation(int sample_rate, int frame_length)
      : sample_rate_(sample_rate), frame_length_(frame_length) {}

  // Writes frame_length samples for a frame of F0 f0 Hz (0: unvoiced). An F0
  // that is negative or not finite is read as 0; a sample rate or frame
  // length below 1 writes nothing and logs an Error.
  void Generate(float f0, float* out);

  // One Gaussian value of the private generator.
  float NextGaussian();

  int frame_length() const { return frame_length_; }

 private:
  int32_t sample_rate_;
  int32_t frame_length_;
  int32_t interpolation_period_ = 1;
  float period_ = -1.0f;
  float pulse_counter_ = 0;
  uint32_t noise_state_ = 1;
  int32_t spare_available_ = 0;
  float first_uniform_ = 0;
  float second_uniform_ = 0;
  float radius_ = 0;
};

// The streaming synthesizer's pulse generator is the same class.
namespace embedded {
using PulseExcitation = dsp::PulseExcitation;
}  // namespace embedded

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_PULSE_EXCITATION_H_
