#include "speech/tavo/engine/hmm/dsp/mlsa_vocoder.h"

#include <cmath>
#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

constexpr int kMaxOrder = 1000;
// Scaled samples are kept within this bound so the filter memory stays finite.
constexpr float kSampleBound = 1e20f;

}  // namespace

bool MlsaVocoder::Initialize(const SynthParams& params, int m, int sample_rate,
                             int frame_period, unsigned stage,
                             bool mel_cepstral) {
  Clear();
  if (stage != 0) {
    TAVO_ERROR(
        "MLSA vocoder: line-spectral-pair mode (stage %u) is not "
        "available",
        stage);
    return false;
  }
  if (!mel_cepstral) {
    TAVO_ERROR(
        "MLSA vocoder: a voice without mel-cepstra needs a gamma "
        "stage");
    return false;
  }
  if (params.mcep_wlf) {
    TAVO_ERROR("MLSA vocoder: warped-lattice mode is not available");
    return false;
  }
  if (m < 1 || m > kMaxOrder) {
    TAVO_ERROR("MLSA vocoder: cepstral order %d outside 1 ... %d", m,
               kMaxOrder);
    return false;
  }
  if (frame_period < 1) {
    TAVO_ERROR("MLSA vocoder: frame period %d below 1", frame_period);
    return false;
  }
  if (sample_rate < 1) {
    TAVO_ERROR("MLSA vocoder: sample rate %d below 1", sample_rate);
    return false;
  }
  frame_period_ = frame_period;
  interpolation_period_ = 1;
  pade_order_ = 5;
  sample_rate_ = static_cast<float>(sample_rate);
  stage_ = 0;
  gamma_ = params.gamma;
  order_ = m;
  storage_.assign(3 * (m + 1) + MlsaFilterMemorySize(m, pade_order_), 0.0f);
  first_frame_ = -1;
  equalizer_.Initialize(sample_rate_);
  if (!compressor_.Initialize(params.dynamic_range_compression_type,
                              params.output_gain, sample_rate_)) {
    TAVO_ERROR(
        "error during compressor initialization: algorithm = `%s`, "
        "gain = %f, sampling rate = %d",
        params.dynamic_range_compression_type.c_str(), params.output_gain,
        sample_rate);
    Clear();
    return false;
  }
  return true;
}

void MlsaVocoder::Clear() {
  std::vector<float>().swap(storage_);
  c_ = cc_ = cinc_ = d_ = nullptr;
  energy_scratch_ = EnergyScratch();
  order_ = 0;
}

bool MlsaVocoder::Prepare(const SynthParams& params, float* frame, float* b) {
  for (int i = 0; i <= order_; ++i) {
    if (!std::isfinite(frame[i])) {
      TAVO_ERROR("MLSA vocoder: coefficient %d of the frame is not finite", i);
      return false;
    }
  }
  mc2b(frame, b, order_, params.alpha);
  McepPostfilter(b, frame, params.postfilter_coef, params.alpha, order_,
                 &energy_scratch_);
  return true;
}

void MlsaVocoder::FilterFirstFrame(const SynthParams& params, float* frame,
                                   int m) {
  if (storage_.empty() || m != order_) {
    TAVO_ERROR("MLSA vocoder: first frame of order %d, initialised for %d", m,
               order_);
    return;
  }
  if (first_frame_ < 0) {
    first_frame_ = 1;
    c_ = storage_.data();
    cc_ = c_ + (m + 1);
    cinc_ = cc_ + (m + 1);
    d_ = cinc_ + (m + 1);
  }
  if (!Prepare(params, frame, c_)) {
    for (int i = 0; i <= m; ++i) c_[i] = 0;
  }
}

void MlsaVocoder::FilterNextFrame(const SynthParams& params, float* frame,
                                  int m, int16_t* out,
                                  const float* excitation) {
  if (c_ == nullptr || m != order_) {
    TAVO_ERROR(
        "MLSA vocoder: frame of order %d before the first frame or "
        "initialised for %d",
        m, order_);
    if (frame_period_ > 0 && out != nullptr) {
      std::memset(out, 0, sizeof(*out) * frame_period_);
    }
    return;
  }
  if (!Prepare(params, frame, cc_)) {
    for (int i = 0; i <= m; ++i) cc_[i] = c_[i];
  }
  const float step = static_cast<float>(interpolation_period_) /
                     static_cast<float>(frame_period_);
  for (int i = 0; i <= m; ++i) cinc_[i] = step * (cc_[i] - c_[i]);

  const float gain = params.output_gain;
  const bool equalize = params.apply_low_shelf_equalizer;
  bool reset = false;
  for (int j = 0; j < frame_period_; ++j) {
    float x = excitation[j];
    if (!std::isfinite(x)) x = 0;
    if (x != 0) {
      x = x * gain * expf(c_[0]);
      if (!(x <= kSampleBound)) x = kSampleBound;
      if (!(x >= -kSampleBound)) x = -kSampleBound;
    }
    x = mlsadf(x, c_, m, params.alpha, pade_order_, d_);
    if (!std::isfinite(x)) {
      // The filter blew up (extreme coefficients): restart it from silence.
      std::memset(d_, 0, sizeof(float) * MlsaFilterMemorySize(m, pade_order_));
      x = 0;
      reset = true;
    }
    if (equalize) x = equalizer_.Process(x);
    out[j] = ToInt16(compressor_.Apply(x));
    for (int i = 0; i <= m; ++i) c_[i] += cinc_[i];
  }
  if (reset) TAVO_ERROR("MLSA vocoder: filter output not finite, reset");
  for (int i = 0; i <= m; ++i) c_[i] = cc_[i];
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
