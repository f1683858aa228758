// The 33-tap symmetric FIR filter of the embedded mixed excitation: taps 1 to
// 16 are given, tap 32 - t equals tap t and taps 0 and 32 are 0. The output
// lags the input by 16 samples; the last 33 input samples of a call are the
// history of the next.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_SYMMETRIC_FILTER_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_SYMMETRIC_FILTER_H_

#include <vector>

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

template <typename T>
class SpecializedSymmetricFilterForHmmVocoder {
 public:
  static constexpr int kLength = 33;

  SpecializedSymmetricFilterForHmmVocoder() { Reset(); }

  // Back to 33 zeros of history.
  void Reset() { history_.assign(kLength, 0); }

  // Filters n samples of input with coefficients coeffs[0..16] into the first
  // n entries of *out, which must hold at least n.
  void Process(const T* input, int n, const T* coeffs, std::vector<T>* out);

 private:
  std::vector<T> history_;
};

extern template class SpecializedSymmetricFilterForHmmVocoder<float>;

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_SYMMETRIC_FILTER_H_
