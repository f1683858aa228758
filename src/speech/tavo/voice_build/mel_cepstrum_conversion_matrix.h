// Converts mel-cepstra between sampling rates, warping factors and orders:
// the source log spectrum over the band the target rate covers, re-expanded
// as a cosine series on the target's warped frequency axis. The conversion
// is linear in the coefficients, so one matrix serves every mean vector.
#ifndef SPEECH_TAVO_VOICE_BUILD_MEL_CEPSTRUM_CONVERSION_MATRIX_H_
#define SPEECH_TAVO_VOICE_BUILD_MEL_CEPSTRUM_CONVERSION_MATRIX_H_

#include <cstddef>
#include <vector>

namespace speech {
namespace tavo {
namespace voice_build {

// One side of a conversion: order m (m + 1 coefficients), warping factor and
// sampling rate in Hz.
struct MelCepstrumShape {
  int order = 0;
  double alpha = 0.0;
  double sample_rate = 0.0;
};

class MelCepstrumConversionMatrix {
 public:
  // False, after an error line, when an order is negative, a warping factor
  // is outside (-1, 1), a rate is not positive or the target rate is above
  // the source rate (the source says nothing above its Nyquist frequency).
  bool Init(const MelCepstrumShape& source, const MelCepstrumShape& target);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  double at(int row, int column) const {
    return values_[static_cast<size_t>(row) * columns_ + column];
  }

  // T x for a source vector `in` of columns() values; `power` 2 or 4 uses
  // T's elements squared or to the fourth power (for variances and the
  // global variance's variances).
  std::vector<double> Apply(const std::vector<double>& in, int power = 1) const;

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<double> values_;  // Row-major.
};

// Root mean square difference in dB of two mel-cepstra's log spectra over
// 0 … `band_hz`, sampled at `points` frequencies.
double LogSpectralDistance(const std::vector<float>& a,
                           const MelCepstrumShape& a_shape,
                           const std::vector<float>& b,
                           const MelCepstrumShape& b_shape, double band_hz,
                           int points = 256);

}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_MEL_CEPSTRUM_CONVERSION_MATRIX_H_
