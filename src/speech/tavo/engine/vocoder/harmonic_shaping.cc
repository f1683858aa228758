/*
 * Shapes an already sampled frame's phases and aperiodicities before synthesis. Unvoiced frames
 * get a low-frequency amplitude taper and fully random phases; voiced frames get aperiodicity
 * raised toward 1 above about 5.2 kHz (after the onset), gated off below about 1 kHz, and phase
 * jitter scaled by a sigmoid of aperiodicity. Initialize must run before Process and builds every
 * table; the random generator is member state, so results depend on the order of Process calls.
 * The processed flag makes a second call on the same frame do nothing.
 */
#include "speech/tavo/engine/vocoder/harmonic_shaping.h"

#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

double Sigmoid(double z) { return 1.0 / (1.0 + std::exp(-z)); }

}  // namespace

template <typename T, typename R>
void ProcessHarmonicSpectra<T, R>::Initialize(T fs, int frame_shift) {
  sampling_rate_ = fs;
  hz_to_steps_ = T(512) / fs;
  high_band_start_ = 5200;
  aperiodicity_enabled = true;
  // 20 ms onset, 320 samples at 16 kHz.
  onset_length_ = static_cast<int32_t>(std::round(fs * T(0.02)));
  sigmoid_slope_ = 10;
  // Half of the 512-step table, so random phases span plus or minus half a cycle.
  half_cycle_ = 256;
  frame_shift_ = frame_shift;
  random_.Seed(R::kDefaultSeed);
  sigmoid_knots_.resize(kSigmoidSize);
  for (int i = 0; i < kSigmoidSize; ++i) {
    sigmoid_knots_[i] = static_cast<T>(i) / T(kSigmoidSize - 1);
  }
  sigmoid_tables_.assign(kSigmoidSize, std::vector<T>(kSigmoidSize, T(0)));
  // Row s is a logistic of slope s centred at 0.25, shifted and scaled so that 0 maps to 0 and 1
  // maps to 1; row 0 stays all zeros.
  for (int s = 1; s < kSigmoidSize; ++s) {
    const double low = static_cast<T>(Sigmoid(-0.25 * s));
    const double high = static_cast<T>(Sigmoid(0.75 * s));
    for (int i = 0; i < kSigmoidSize; ++i) {
      const double x = sigmoid_knots_[i];
      sigmoid_tables_[s][i] =
          static_cast<T>((Sigmoid(s * (x - 0.25)) - low) / (high - low));
    }
  }
  const int k = static_cast<int>(sigmoid_slope_);
  // Slope 10 selects row 9; slopes below 3 fall back to row 1.
  const int row = k < 3 ? 1 : k - 1;
  curve_.Initialize(sigmoid_knots_, sigmoid_tables_[row]);
  const T h = hz_to_steps_;
  ramp_values_ = {0, 0, 1, 1};
  // Aperiodicity floor 0 below 5200 Hz rising to 1 at 5600 Hz, with knots in table steps per
  // sample (166.4 and 179.2 at 16 kHz).
  high_band_knots_ = {0, high_band_start_ * h, 5600 * h, 512};
  high_band_floor_.Initialize(high_band_knots_, ramp_values_);
  // Gate 0 below 750 Hz, 1 above 1000 Hz.
  low_band_knots_ = {0, 750 * h, 1000 * h, 512};
  low_band_gate_.Initialize(low_band_knots_, ramp_values_);
  voiced_duration = 0;
}

template <typename T, typename R>
bool ProcessHarmonicSpectra<T, R>::Process(SpeechFrame<T>* frame) {
  // Checked before the processed flag, so a malformed frame fails even if marked processed.
  if (!frame->Sanity()) {
    TAVO_ERROR("Check failed: frame->Sanity()");
    return false;
  }
  if (frame->processed) return true;
  const int n = frame->num_sinusoids;
  const T half = static_cast<T>(half_cycle_);
  if (frame->f0 == 0) {
    if (n > 0) {
      // Taper edge: 500 Hz, or 5% above the fifth harmonic when there are more than five.
      T edge = T(500) * hz_to_steps_;
      if (n > 4) edge = std::max(edge, T(1.05) * frame->frequencies[4]);
      const int first = std::min(n, 5);
      T smallest = frame->amplitudes[0];
      int largest = 0;
      for (int i = 1; i < first; ++i) {
        smallest = std::min(smallest, frame->amplitudes[i]);
        if (frame->amplitudes[i] > frame->amplitudes[largest]) largest = i;
      }
      const T peak = frame->amplitudes[largest];
      // Ratio of the smallest to the largest of the first five amplitudes, at most 1; a zero peak
      // gives 1, no change.
      const T r = peak > 0 ? smallest / peak : T(1);
      const std::vector<T> x = {0, frame->frequencies[largest], edge, 512};
      const std::vector<T> y = {r, r, 1, 1};
      Interpolator taper;
      // Knots out of order (a peak at or above the edge): no taper.
      const bool tapered = x[1] < x[2] && x[2] < x[3] && taper.Initialize(x, y);
      for (int i = 0; i < n; ++i) {
        if (tapered) {
          frame->amplitudes[i] *= taper.Interpolate(frame->frequencies[i]);
        }
        // Unvoiced phases are replaced outright, not offset.
        frame->phases[i] = random_.Uniform(-half, half);
      }
    }
  } else {
    const bool onset = frame->voiced_duration < onset_length_;
    for (int i = 0; i < n; ++i) {
      const T f = frame->frequencies[i];
      T a = frame->aperiodicities[i];
      // The high-band floor applies only once the onset has passed.
      if (!onset) a = std::max(a, high_band_floor_.Interpolate(f));
      a *= low_band_gate_.Interpolate(f);
      frame->aperiodicities[i] = a;
      // The jitter uses the gated aperiodicity even in onset frames, whose aperiodicities are
      // zeroed only afterwards.
      frame->phases[i] += curve_.Interpolate(a) * random_.Uniform(-half, half);
    }
  }
  if (!aperiodicity_enabled || frame->voiced_duration < onset_length_) {
    std::fill(frame->aperiodicities.begin(), frame->aperiodicities.end(), T(0));
  }
  frame->processed = true;
  return true;
}

template class ProcessHarmonicSpectra<float, math::Random<float>>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
