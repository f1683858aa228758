// The warped-lattice synthesis filter of mel-cepstral HMM voices: each frame's
// mel-cepstrum becomes a spectrum on the warped frequency axis, its
// autocorrelation, and by Levinson-Durbin the reflection coefficients of an
// all-pole lattice whose unit delays are first-order all-pass sections with
// the voice's warping coefficient.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_WARPED_LATTICE_FILTER_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_WARPED_LATTICE_FILTER_H_

#include <vector>

namespace speech {
namespace tavo {
namespace sigmod {

// The all-pole lattice of lattice_filter.h (same sign convention) with every
// delay replaced by the all-pass (z^-1 - lambda) / (1 - lambda z^-1). A value
// object over state kept by its owner.
template <typename T>
class AutoRegressiveWarpedLatticeFilter {
 public:
  // `state` holds `order` (at least 2) values, all zero for a fresh filter.
  AutoRegressiveWarpedLatticeFilter(int order, T lambda, T* state)
      : order_(order),
        lambda_(lambda),
        lambda2_(lambda * lambda),
        one_minus_lambda2_(1 - lambda * lambda),
        state_(state) {}

  // One output sample for input x with reflection coefficients k[0..order-1].
  T ProcessSample(T x, const T* k);

 private:
  int order_;
  T lambda_;
  T lambda2_;
  T one_minus_lambda2_;
  T* state_;
};

extern template class AutoRegressiveWarpedLatticeFilter<float>;

}  // namespace sigmod

namespace hmm {
namespace dsp {

// The per-utterance state of the filter and the conversion of mel-cepstra.
class WarpedLatticeFilter {
 public:
  // Order p (2 ... N - 1) and FFT size N = 2 * half (64, 128, 256 or 512);
  // false, with an Error, otherwise. Zeroes the state.
  bool Initialize(int order, int half);

  // Converts the mel-cepstrum c[0..m] into new target reflection and
  // predictor coefficients; returns the gain (0, with an Error, when not
  // initialised for a supported size).
  float McepToReflection(const float* c, unsigned m);

  unsigned order() const { return order_; }
  float* current() { return current_; }
  float* target() { return target_; }
  const float* target() const { return target_; }
  float* increments() { return increments_; }
  float* state() { return state_; }
  float gain() const { return gain_; }
  void set_gain(float gain) { gain_ = gain; }
  const float* spectrum() const { return spectrum_; }
  const float* predictor() const { return predictor_; }
  // Autocorrelation r[0..N-1] of the last conversion.
  const std::vector<double>& autocorrelation() const { return r_; }

 private:
  unsigned order_ = 0;
  unsigned half_ = 0;
  std::vector<float> storage_;
  float* current_ = nullptr;
  float* target_ = nullptr;
  float* increments_ = nullptr;
  float* state_ = nullptr;
  float gain_ = 0;
  float* spectrum_ = nullptr;
  float* predictor_ = nullptr;
  // Scratch of the conversion: cosine table, packed spectrum, lags, and the
  // double predictor and reflection coefficients.
  std::vector<float> cosine_;
  std::vector<double> r_;
  std::vector<double> a_;
  std::vector<double> k_;
};

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_WARPED_LATTICE_FILTER_H_
