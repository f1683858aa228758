/*
 * Produces one frame of excitation per call: pulses spaced by the pitch period in voiced frames
 * and Gaussian noise from NextGaussian otherwise. Generate keeps the period and the pulse counter
 * between calls, so frames must be generated in order. The period stored at the end of each call
 * is where the next frame's glide starts. NextGaussian makes values in pairs by the polar method
 * and returns the cached second value on the following call.
 */
#include "speech/tavo/engine/hmm/dsp/pulse_excitation.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

float PulseExcitation::NextGaussian() {
  if (spare_available_) {
    spare_available_ = 0;
    // This is the second call of a pair: y times the same radius, with no new draws.
    return second_uniform_ * radius_;
  }
  float x, y, q;
  do {
    // A 32-bit linear congruential step with wrapping unsigned arithmetic; bits 16 to 30 give a
    // value 0 to 32767, which is mapped to [-1, 1] as 2 rx / 32767 - 1.
    noise_state_ = noise_state_ * 1103515245u + 12345u;
    const float rx = static_cast<float>((noise_state_ & 0x7fffffffu) >> 16);
    x = rx / 32767.0f + rx / 32767.0f - 1.0f;
    noise_state_ = noise_state_ * 1103515245u + 12345u;
    const float ry = static_cast<float>((noise_state_ & 0x7fffffffu) >> 16);
    y = ry / 32767.0f + ry / 32767.0f - 1.0f;
    q = x * x + y * y;
  } while (q > 1.0f || q == 0.0f);
  radius_ = static_cast<float>(std::sqrt(-2.0 * std::log(q) / q));
  first_uniform_ = x;
  second_uniform_ = y;
  spare_available_ = 1;
  return x * radius_;
}

void PulseExcitation::Generate(float f0, float* out) {
  if (sample_rate_ < 1 || frame_length_ < 1) {
    TAVO_ERROR("pulse excitation: bad sample rate %d or frame length %d",
               sample_rate_, frame_length_);
    return;
  }
  if (!std::isfinite(f0) || f0 < 0) {
    TAVO_WARN("pulse excitation: F0 %f read as unvoiced", f0);
    f0 = 0;
  }
  // The period is in samples: 16000 Hz over 100 Hz gives 160.
  float p = f0 != 0 ? static_cast<float>(sample_rate_) / f0 : 0.0f;
  // A tiny F0 gives a period beyond any frame: the frame is silent, as is a
  // period that the float cannot count in single samples.
  if (!std::isfinite(p) || p > 1e7f) p = 1e7f;
  // period_ starts at -1, so the first call takes the new period as the old one and sets the
  // counter to a full period; a voiced first frame therefore pulses at sample 0.
  if (period_ < 0) {
    period_ = p;
    pulse_counter_ = p;
  }
  float increment = 0;
  // If either side is unvoiced, period_ 0 makes the whole frame noise, and the counter is set to
  // the new period so the following voiced frame pulses on its first sample.
  if (period_ == 0 || p == 0) {
    pulse_counter_ = p;
    period_ = 0;
  } else {
    // With interpolation_period_ 1 the period changes by (p - old) / frame_length after every
    // sample and nears p by the frame's end: 160 to 80 over 80 samples is -1 per sample.
    increment = (p - period_) * static_cast<float>(interpolation_period_) /
                static_cast<float>(frame_length_);
  }
  // The countdown starts at (1 + 1) / 2 = 1, so it reaches zero after every sample.
  int countdown = (interpolation_period_ + 1) / 2;
  for (int i = 0; i < frame_length_; ++i) {
    if (period_ == 0) {
      out[i] = NextGaussian();
    } else {
      pulse_counter_ += 1.0f;
      if (pulse_counter_ >= period_) {
        // The remainder kept in the counter lets fractional periods average out across pulses.
        out[i] = sqrtf(period_);
        pulse_counter_ -= period_;
      } else {
        out[i] = 0;
      }
    }
    if (--countdown == 0) {
      period_ += increment;
      countdown = interpolation_period_;
    }
  }
  // The glide's end value is replaced by the exact new period, which the next frame starts from.
  period_ = p;
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
