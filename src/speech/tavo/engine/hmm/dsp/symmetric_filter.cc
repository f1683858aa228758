#include "speech/tavo/engine/hmm/dsp/symmetric_filter.h"

#include <algorithm>

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

template <typename T>
void SpecializedSymmetricFilterForHmmVocoder<T>::Process(const T* input, int n,
                                                         const T* c,
                                                         std::vector<T>* out) {
  if (n <= 0) return;
  // The last 33 samples seen become the history, then the new input follows.
  std::move(history_.end() - kLength, history_.end(), history_.begin());
  history_.resize(kLength + n);
  std::copy(input, input + n, history_.begin() + kLength);
  const T* h = history_.data();
  T* y = out->data();
  for (int i = 0; i < n; ++i) {
    const T* centre = h + i + 17;
    T acc = c[16] * centre[0];
    for (int k = 1; k <= 15; ++k) acc += c[16 - k] * (centre[-k] + centre[k]);
    y[i] = acc;
  }
}

template class SpecializedSymmetricFilterForHmmVocoder<float>;

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
