// The aperiodicity bands of each supported sampling rate, and the conversion of
// one frame of aperiodicity into per-bin noise and pulse weights for the
// FFT-based mixed excitation.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_AP_BANDS_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_AP_BANDS_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

struct ApBand {
  double lower;  // Hz
  double upper;  // Hz
};

// Lower edges (row 0) and upper edges (row 1) of the seven 22.05 kHz bands.
extern const double kSubBands22k[2][7];

class ApBands {
 public:
  explicit ApBands(double sample_rate) : sample_rate_(sample_rate) {}

  // Appends the layout of the rate (8000, 16000, 22050 or 44100 Hz); other
  // rates log an Error and fail. The flag is not used.
  bool Init(bool unused = false);

  double sample_rate() const { return sample_rate_; }
  int32_t num_bands() const { return num_bands_; }
  const std::vector<ApBand>& bands() const { return bands_; }

 private:
  double sample_rate_;
  int32_t num_bands_ = 0;
  std::vector<ApBand> bands_;
};

// How a frame of aperiodicity is given.
enum ApType {
  kApBandsDb = 0,      // one value per band, dB
  kApBinsDb = 1,       // one value per bin 0 ... N/2, dB
  kApBandsLinear = 2,  // one value per band, linear
};

class AperiodicityConverter {
 public:
  AperiodicityConverter(uint32_t fft_size, uint32_t bin_count,
                        uint32_t sample_rate, const ApBands* bands);

  // Fills the noise and pulse weights of bins 0 ... N - 1 from one frame; the
  // mirror holds N/2 - 1 source bins for bins N/2 + 1 ... N - 1. An unknown
  // type logs an Error and gives pure noise; a value that is not a number
  // gives noise in its bins. False (Error), weights unchanged, when the mirror
  // has the wrong size or names a bin beyond N/2.
  bool ToFrequency(const float* ap, const std::vector<unsigned>& mirror,
                   int type);

  const std::vector<float>& noise_weights() const { return noise_weights_; }
  const std::vector<float>& pulse_weights() const { return pulse_weights_; }

 private:
  uint32_t fft_size_;
  uint32_t bin_count_;
  uint32_t sample_rate_;
  const ApBands* bands_;
  std::vector<float> noise_weights_;
  std::vector<float> pulse_weights_;
  std::vector<float> work_aperiodicity_;
  std::vector<float> work_pulse_;
};

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_AP_BANDS_H_
