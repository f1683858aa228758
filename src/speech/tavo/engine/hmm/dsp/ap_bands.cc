/*
 * Builds fixed aperiodicity band edges for four sampling rates and turns one frame of
 * aperiodicity, given per band or per bin, into noise and pulse weights over all N bins of an FFT.
 * ApBands::Init must succeed before an AperiodicityConverter reads its bands. The converter keeps
 * only a pointer to the ApBands, so that object must outlive it. ToFrequency checks the mirror
 * table first and fills a half-spectrum work buffer. It then turns each bin's value into a noise
 * weight a and a pulse weight sqrt(1 - a^2), and copies the bins above N/2 from their mirror
 * sources.
 */
#include "speech/tavo/engine/hmm/dsp/ap_bands.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {

// The upper edge of each band is the lower edge of the next, so the seven bands tile 0 to 11025 Hz
// without gaps.
const double kSubBands22k[2][7] = {{0, 900, 2400, 4400, 6200, 8000, 10000},
                                   {900, 2400, 4400, 6200, 8000, 10000, 11025}};

bool ApBands::Init(bool) {
  if (sample_rate_ == 8000) {
    bands_.insert(
        bands_.end(),
        {{0, 1000}, {1000, 1500}, {1500, 2000}, {2000, 3000}, {3000, 4000}});
  } else if (sample_rate_ == 16000) {
    bands_.insert(
        bands_.end(),
        {{0, 1000}, {1000, 2000}, {2000, 4000}, {4000, 6000}, {6000, 8000}});
  } else if (sample_rate_ == 22050 || sample_rate_ == 44100) {
    for (int i = 0; i < 7; ++i) {
      bands_.push_back({kSubBands22k[0][i], kSubBands22k[1][i]});
    }
    // Only 44100 Hz gets here; it adds four bands above 11025 Hz, for eleven in all, the last
    // ending at 22050 Hz.
    if (sample_rate_ > 22050) {
      bands_.insert(
          bands_.end(),
          {{11025, 13000}, {13000, 16000}, {16000, 18000}, {18000, 22050}});
    }
  } else {
    TAVO_ERROR("Unsupported sampling rate: %f Hz", sample_rate_);
    return false;
  }
  // Set only on success, so after a failed Init num_bands() stays 0.
  num_bands_ = static_cast<int32_t>(bands_.size());
  return true;
}

// The output weights cover all N bins, while the work buffers hold only bins 0 ... N/2; bin_count
// is only checked, against N/2 + 1, by ToFrequency.
AperiodicityConverter::AperiodicityConverter(uint32_t fft_size,
                                             uint32_t bin_count,
                                             uint32_t sample_rate,
                                             const ApBands* bands)
    : fft_size_(fft_size),
      bin_count_(bin_count),
      sample_rate_(sample_rate),
      bands_(bands),
      noise_weights_(fft_size, 0.0f),
      pulse_weights_(fft_size, 0.0f),
      work_aperiodicity_(fft_size / 2 + 1, 0.0f),
      work_pulse_(fft_size / 2 + 1, 0.0f) {}

bool AperiodicityConverter::ToFrequency(const float* ap,
                                        const std::vector<unsigned>& mirror,
                                        int type) {
  const uint32_t half = fft_size_ / 2;
  // The fft_size_ test comes first, so half - 1 is only used when half is at least 2; a rejected
  // call returns before any weight is written.
  if (fft_size_ < 4 || bin_count_ != half + 1 || mirror.size() != half - 1) {
    TAVO_ERROR("aperiodicity conversion: %zu mirror bins for FFT size %u",
               mirror.size(), fft_size_);
    return false;
  }
  for (unsigned source : mirror) {
    if (source > half) {
      TAVO_ERROR("aperiodicity conversion: mirror bin %u beyond %u", source,
                 half);
      return false;
    }
  }
  // Bins that no band reaches, and every bin of an unknown type, keep 1 and so end as pure noise.
  for (uint32_t k = 0; k <= half; ++k) work_aperiodicity_[k] = 1.0f;
  const float n = static_cast<float>(fft_size_);
  const float fs = static_cast<float>(sample_rate_);
  switch (type) {
    case kApBandsDb:
    case kApBandsLinear: {
      const std::vector<ApBand>& bands = bands_->bands();
      for (size_t b = 0; b < bands.size(); ++b) {
        // A band fills bins ceil(N * lower / fs) to ceil(N * upper / fs). At 16 kHz with N = 512,
        // the band 1000-2000 Hz gives 32 to 64, and the increment below moves its start to 33, so
        // bin 32 stays with band 0.
        unsigned lo = static_cast<unsigned>(
            std::ceil(static_cast<double>(n) * bands[b].lower / fs));
        unsigned hi = static_cast<unsigned>(
            std::ceil(static_cast<double>(n) * bands[b].upper / fs));
        if (b > 0) ++lo;
        if (hi > half) hi = half;
        // ap must hold one value per band; -20 dB gives 10^(-1) = 0.1.
        const float v = type == kApBandsDb ? powf(10.0f, ap[b] / 20.0f) : ap[b];
        for (unsigned k = lo; k <= hi; ++k) work_aperiodicity_[k] = v;
      }
      break;
    }
    case kApBinsDb:
      // Reads N/2 + 1 values from ap, one per bin.
      for (uint32_t k = 0; k <= half; ++k) {
        work_aperiodicity_[k] = powf(10.0f, ap[k] / 20.0f);
      }
      break;
    default:
      TAVO_ERROR("Unknown aperiodicity type: %d", type);
      break;
  }
  for (uint32_t k = 0; k <= half; ++k) {
    // The scaled value is clamped to [0.01, 1], and the pulse weight makes noise^2 + pulse^2 = 1.
    // For example, -20 dB gives 0.1536 and a pulse of sqrt(1 - 0.0236) = 0.98813, while 0 dB gives
    // 1.536, which is clamped to 1, so the pulse is 0.
    float a = 1.536f * work_aperiodicity_[k];
    if (!(a <= 1.0f)) a = 1.0f;  // also a NaN
    if (a < 0.01f) a = 0.01f;
    noise_weights_[k] = a;
    const float rest = 1.0f - a * a;
    work_pulse_[k] = rest > 0 ? sqrtf(rest) : 0.0f;
    pulse_weights_[k] = work_pulse_[k];
  }
  // Bin k above N/2 copies the weights of bin mirror[k - N/2 - 1]; every source was checked to be
  // at most N/2, and all of those bins were filled above.
  for (uint32_t k = half + 1; k < fft_size_; ++k) {
    const unsigned source = mirror[k - (half + 1)];
    noise_weights_[k] = noise_weights_[source];
    pulse_weights_[k] = pulse_weights_[source];
  }
  return true;
}

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
