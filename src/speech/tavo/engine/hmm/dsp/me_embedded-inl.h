// Template bodies of me_embedded.h.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_ME_EMBEDDED_INL_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_ME_EMBEDDED_INL_H_

#include <algorithm>
#include <cmath>
#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/dsp/me_bandpass_filters.h"
#include "speech/tavo/engine/hmm/dsp/me_embedded.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

template <typename Impl>
MeEmbedded<Impl>::MeEmbedded() = default;

// Clears initialized_ first, so any failure leaves the object unusable. ApBands is built before
// the rate check, so a rate it refuses fails there. Only 16000 and 22050 pass after that. Buffers
// hold frame_length + kFilterLength samples.
template <typename Impl>
bool MeEmbedded<Impl>::Initialize(int frame_length, int sample_rate) {
  initialized_ = false;
  frame_length_ = frame_length;
  sample_rate_ = sample_rate;
  bands_.reset(new ApBands(sample_rate));
  if (!bands_->Init(false)) return false;
  if (sample_rate != 16000 && sample_rate != 22050) {
    TAVO_ERROR("Unsupported sample rate for embedded excitation: %d Hz!",
               sample_rate);
    return false;
  }
  if (frame_length < 1) {
    TAVO_ERROR("embedded excitation: frame length %d below 1", frame_length);
    return false;
  }
  filter_length_ = kFilterLength;
  buffer_length_ = static_cast<uint32_t>(frame_length) + filter_length_;
  generator_.reset(new Impl(sample_rate, buffer_length_, frame_length));
  pulse_filter_.Reset();
  noise_filter_.Reset();
  pulse_input_.assign(buffer_length_, 0.0f);
  noise_input_.assign(buffer_length_, 0.0f);
  pulse_output_.assign(buffer_length_, 0.0f);
  noise_output_.assign(buffer_length_, 0.0f);
  band_weights_.assign(bands_->num_bands(), 0.0f);
  pulse_coefficients_.assign(filter_length_, 0.0f);
  noise_coefficients_.assign(filter_length_, 0.0f);
  initialized_ = true;
  return true;
}

// Clears the buffers and filter states. An empty f0s returns true but leaves utterance_set_ false,
// so GenerateFrame then writes zeros.
template <typename Impl>
bool MeEmbedded<Impl>::SetUtterance(const std::vector<float>& f0s,
                                    unsigned num_frames) {
  utterance_set_ = false;
  if (!initialized_) {
    TAVO_ERROR(
        "Embedded excitation has not been initialized or no utterance set");
    return false;
  }
  std::fill(pulse_input_.begin(), pulse_input_.end(), 0.0f);
  std::fill(noise_input_.begin(), noise_input_.end(), 0.0f);
  std::fill(pulse_output_.begin(), pulse_output_.end(), 0.0f);
  std::fill(noise_output_.begin(), noise_output_.end(), 0.0f);
  pulse_filter_.Reset();
  noise_filter_.Reset();
  first_frame_ = true;
  if (!generator_->SetUp(f0s, num_frames)) return false;
  utterance_set_ = !f0s.empty();
  return true;
}

template <typename Impl>
bool MeEmbedded<Impl>::GenerateFrame(const float* ap, float* out) {
  if (!initialized_ || !utterance_set_) {
    TAVO_ERROR(
        "Embedded excitation has not been initialized or no utterance set");
    if (out != nullptr && frame_length_ > 0) {
      std::memset(out, 0, sizeof(float) * frame_length_);
    }
    return false;
  }
  // Any rate other than 16000 uses the 22050 table, which Initialize guarantees.
  const float* filters = sample_rate_ == 16000 ? MeBandpassFilters::filter_16k_
                                               : MeBandpassFilters::filter_22k_;
  std::fill(pulse_coefficients_.begin(), pulse_coefficients_.end(), 0.0f);
  std::fill(noise_coefficients_.begin(), noise_coefficients_.end(), 0.0f);
  for (size_t b = 0; b < band_weights_.size(); ++b) {
    float v = ap[b];
    // dB to linear, e.g. -20 dB gives 0.1, so w = 0.155 - 0.014 = 0.141. w is kept in [0, 1].
    if (!linear_aperiodicity_) v = powf(10.0f, v * 0.05f);
    float w = 1.55f * v - 0.014f;
    if (!(w > 0)) w = 0;  // also a NaN
    if (w > 1) w = 1;
    band_weights_[b] = w;
    const float* h = filters + b * MeBandpassFilters::kTaps;
    // Only taps 0 … 16 are summed, since tap 32 - t equals tap t. The pulse part gets (1 - w)h and
    // the noise part wh, so together they equal the plain band sum.
    for (int t = 0; t <= 16; ++t) {
      pulse_coefficients_[t] += h[t] - w * h[t];
      noise_coefficients_[t] += w * h[t];
    }
  }
  // The first call after SetUtterance uses FirstFrame and later calls use ContinueFrame.
  // first_frame_ clears only after a successful frame.
  const bool ok = first_frame_
                      ? generator_->FirstFrame(&pulse_input_, &noise_input_)
                      : generator_->ContinueFrame(&pulse_input_, &noise_input_);
  if (!ok) {
    std::memset(out, 0, sizeof(float) * frame_length_);
    return false;
  }
  pulse_filter_.Process(pulse_input_.data(), frame_length_,
                        pulse_coefficients_.data(), &pulse_output_);
  noise_filter_.Process(noise_input_.data(), frame_length_,
                        noise_coefficients_.data(), &noise_output_);
  for (int i = 0; i < frame_length_; ++i) {
    out[i] = pulse_output_[i] + noise_output_[i];
  }
  // The generator shifts only after both filters have read their inputs.
  generator_->ShiftExcitation(static_cast<unsigned>(frame_length_));
  first_frame_ = false;
  return true;
}

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_ME_EMBEDDED_INL_H_
