// The band-pass filters of the embedded mixed excitation, one per
// aperiodicity band: 33-tap symmetric filters (tap 32 - t equals tap t), band
// after band. Together the bands of a rate make a 16-sample delay.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_ME_BANDPASS_FILTERS_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_ME_BANDPASS_FILTERS_H_

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

struct MeBandpassFilters {
  static constexpr int kTaps = 33;
  static const float filter_16k_[5 * kTaps];
  static const float filter_22k_[7 * kTaps];
};

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_ME_BANDPASS_FILTERS_H_
