// Test helpers: a naive double-precision DFT and seeded test signals.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_DFT_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_DFT_FOR_TEST_H_

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace speech {
namespace tavo {
namespace dsp {

// X[k] = sum_j x[j] e^(sign 2 pi i jk/n), unscaled.
inline std::vector<std::complex<double>> NaiveDft(
    const std::vector<std::complex<double>>& x, int sign) {
  const size_t n = x.size();
  std::vector<std::complex<double>> roots(n);
  for (size_t m = 0; m < n; ++m) {
    roots[m] = std::polar(1.0, sign * 2.0 * M_PI * m / n);
  }
  std::vector<std::complex<double>> out(n);
  for (size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    size_t index = 0;  // j k mod n
    for (size_t j = 0; j < n; ++j) {
      sum += x[j] * roots[index];
      index += k;
      if (index >= n) index -= n;
    }
    out[k] = sum;
  }
  return out;
}

// n uniform values in [-1, 1) from a fixed seed.
inline std::vector<double> SeededSignal(size_t n, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = uniform(engine);
  return x;
}

inline double MaxAbs(const std::vector<std::complex<double>>& x) {
  double max = 0;
  for (const auto& v : x) max = std::max(max, std::abs(v));
  return max;
}

}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_DFT_FOR_TEST_H_
