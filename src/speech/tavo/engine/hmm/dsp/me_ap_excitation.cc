/*
 * Builds a mixed pulse-and-noise excitation, S samples per call. Init precomputes the tables that
 * depend only on the FFT size N. GenerateFirstFrame resets the per-utterance state, draws a
 * smoothed random all-pass dispersion spectrum and places pulses up to the end of the first frame.
 * Each pulse is built in the frequency domain from the frame's aperiodicity weights, a sub-sample
 * phase, a decaying noise burst and a high-pass, and is overlap-added into a 2N accumulator. Each
 * GenerateFrame places more pulses, adds 1 ms chunks of Gaussian noise for unvoiced frames,
 * outputs from index N/2 and shifts both buffers left by S.
 */
#include "speech/tavo/engine/hmm/dsp/me_ap_excitation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/fft.h"
#include "speech/tavo/engine/hmm/dsp/embedded_generators.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace me {
namespace {

// 8000 passes this check, but DspApFFTSize gives it no size, so Init still fails on the next
// check.
bool IsSupportedRate(uint32_t fs) {
  return fs == 8000 || fs == 16000 || fs == 22050 || fs == 44100;
}

bool IsSupportedFftSize(uint32_t n) {
  return n == 256 || n == 512 || n == 1024 || n == 2048;
}

// Complex product, e.g. (1+2i)(3+4i) = -5+10i.
cmplx<float> Mul(const cmplx<float>& a, const cmplx<float>& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

cmplx<float> Scale(const cmplx<float>& a, float f) {
  return {a.re * f, a.im * f};
}

}  // namespace

// Any rate not listed yields 0. The constructor stores that 0 as fft_size_ and Init rejects it.
int DspApFFTSize(int sample_rate) {
  if (sample_rate == 16000) return 512;
  if (sample_rate == 22050 || sample_rate == 44100) return 2048;
  TAVO_ERROR("No matching DspApFFTSize for stated sample_rate");
  return 0;
}

MeApExcitation::MeApExcitation(uint32_t sample_rate)
    : fft_size_(
          static_cast<uint32_t>(DspApFFTSize(static_cast<int>(sample_rate)))),
      sample_rate_(sample_rate),
      random_(814) {
  // Hz per bin, e.g. 16000 / 512 = 31.25. The guard turns an FFT size of 0 into 0 rather than a
  // division by zero.
  const float per_bin = fft_size_ == 0 ? 0.0f
                                       : static_cast<float>(sample_rate) /
                                             static_cast<float>(fft_size_);
  // 2π times the bin width, in radians per second per bin (31.25 Hz gives about 196.35). It scales
  // the group-delay spread of the dispersion.
  bin_spacing_ = (per_bin + per_bin) * static_cast<float>(M_PI);
}

MeApExcitation::~MeApExcitation() = default;

// Must succeed before any Generate call, because CheckCall refuses until initialized_ is set on
// the last step.
bool MeApExcitation::Init(bool) {
  const uint32_t fs = sample_rate_;
  if (!IsSupportedRate(fs)) {
    TAVO_ERROR(
        "Sample rate not supported (Supported rates: 8000, 16000, 22050, "
        "44100)");
    return false;
  }
  const uint32_t n = fft_size_;
  if (n == 0) {
    TAVO_ERROR("me_ap_syn: no FFT size for %u Hz", fs);
    return false;
  }
  // N complex values. Below it holds the kernel being transformed; later it is the work buffer of
  // every per-pulse FFT.
  scratch_.resize(n);
  bands_.reset(new ApBands(fs));
  if (!bands_->Init(false)) return false;
  // The converter turns one aperiodicity row into per-bin noise and pulse weights. It gets a raw
  // pointer to bands_, which stays owned by this object.
  converter_.reset(new AperiodicityConverter(n, n / 2 + 1, fs, bands_.get()));

  time_shifted_pulse_.assign(n, 0.0f);
  pulse_spectrum_.resize(n);
  noise_spectrum_.resize(n);
  high_pass_.resize(n);
  delay_.resize(n);

  const float ffs = static_cast<float>(fs);
  const float fn = static_cast<float>(n);
  high_frequency_weight_.resize(n / 2 + 1);
  // Logistic crossover with a 300 Hz scale, 0.5 at crossover_frequency_. At 16 kHz, N = 512, bin
  // 128 (4000 Hz) gives 0.5 and bin 160 (5000 Hz) gives about 0.966.
  for (uint32_t k = 0; k <= n / 2; ++k) {
    high_frequency_weight_[k] =
        1.0f / (1.0f + expf((ffs * k / fn - crossover_frequency_) / -300.0f));
  }
  std::vector<float> hann;
  hanning(n, &hann);
  overlap_window_.resize(n);
  // Overlap window: a logistic of the Hann value centred at 0.3. It is near 1 over the middle and
  // near 0 at the edges (Hann 0 gives about 0.001, Hann 1 about 1).
  for (uint32_t k = 0; k < n; ++k) {
    overlap_window_[k] = static_cast<float>(
        1.0 / (1.0 + std::exp(-23.0 * (static_cast<double>(hann[k]) - 0.3))));
  }
  bin_frequency_.resize(n);
  const float t = expf(15.0f);
  // With x from -1 at bin 0 to 1 - 2/N, the expression reduces to v = x·tanh(7.5) - tanh(7.5x). It
  // is 0 at bin 0 and at bin N/2 and changes sign with x. ComputeFrequencyPhase multiplies it by
  // the fractional pulse offset.
  for (uint32_t k = 0; k < n; ++k) {
    const float x = 2.0f * (static_cast<float>(k) - fn / 2) / fn;
    const float e = expf(15.0f * x);
    const float v = x + (1 - e) / (1 + e) - x * (1 + (1 - t) / (1 + t));
    bin_frequency_[k] = static_cast<float>(M_PI * v);
  }
  // The formula is zero at bin 0 only up to rounding, so bin 0 is pinned to exactly zero phase.
  bin_frequency_[0] = 0;
  wrap_ramp_.resize(n);
  // Steep logistic in the bin index, 0.5 at bin N/2 + 1 and near 0 and 1 at the ends. It spreads
  // the leftover phase wrap of the dispersion over the upper bins.
  for (uint32_t k = 0; k < n; ++k) {
    wrap_ramp_[k] =
        1.0f /
        (1.0f + expf(-40.0f * (static_cast<float>(k) - fn / 2 - 1) / fn));
  }
  // A Gaussian of 70 Hz width, normalised, centred on bin 0 and transformed.
  std::vector<float> g(n);
  // u is the distance from index N/2 + 1 in Hz divided by smoothing_width_. Dividing by sum below
  // gives the kernel unit area.
  float sum = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const float u =
        ffs * (static_cast<float>(k) - fn / 2 - 1) / fn / smoothing_width_;
    g[k] = expf(static_cast<float>(-(M_PI / 4) * static_cast<double>(u) * u));
    sum += g[k];
  }
  // The rotation moves the peak at N/2 + 1 onto index 0; for N = 512, m = 0 reads g[257].
  const uint32_t half = (n + 1) / 2;
  for (uint32_t m = 0; m < n; ++m) {
    scratch_[m] = cmplx<float>{g[(m + half + 1) % n] / sum, 0};
  }
  complex_vector<float> work(n);
  FFT(&scratch_, &work, n);
  smoothing_kernel_.resize(n);
  // Only the real parts are kept. The rotated Gaussian is close to even about index 0, so its
  // spectrum is close to real.
  for (uint32_t k = 0; k < n; ++k) smoothing_kernel_[k] = scratch_[k].re;
  initialized_ = true;
  return true;
}

// A frame index past the end of f0s counts as unvoiced (0).
float MeApExcitation::F0At(const std::vector<float>& f0s, size_t j) const {
  return j < f0s.size() ? UsableF0(f0s[j]) : 0.0f;
}

// Runs first in every Generate call. Rows must hold N/2 + 1 values for per-bin dB and the band
// count otherwise. ap.rows of 0 skips the row-count check.
bool MeApExcitation::CheckCall(const std::vector<float>& f0s,
                               const hmm::MatrixProxy<float>& ap,
                               int frame_shift, int num_frames) const {
  if (!initialized_) {
    TAVO_ERROR("MeApExcitation not initialised");
    return false;
  }
  if (!IsSupportedFftSize(fft_size_)) {
    TAVO_ERROR("me_ap_syn: nfft can only be 256, 512, 1024");
    return false;
  }
  if (frame_shift < 1 || static_cast<uint32_t>(frame_shift) > fft_size_ / 2) {
    TAVO_ERROR("me_ap_syn: frame shift %d outside 1 ... %u", frame_shift,
               fft_size_ / 2);
    return false;
  }
  if (num_frames < 1 || f0s.empty()) {
    TAVO_ERROR("me_ap_syn: %d frames, %zu F0 values", num_frames, f0s.size());
    return false;
  }
  const size_t width = ap_type_ == kApBinsDb
                           ? fft_size_ / 2 + 1
                           : static_cast<size_t>(bands_->num_bands());
  if (ap.data == nullptr || ap.row_length < width ||
      (ap.rows != 0 && ap.rows < static_cast<size_t>(num_frames))) {
    TAVO_ERROR(
        "me_ap_syn: aperiodicity of %zu rows of %zu for %d frames of "
        "%zu values",
        ap.rows, ap.row_length, num_frames, width);
    return false;
  }
  return true;
}

void MeApExcitation::GenerateFirstFrame(const std::vector<float>& f0s,
                                        const hmm::MatrixProxy<float>& ap,
                                        int frame_shift, int num_frames,
                                        float* out, bool) {
  // Cleared first, so after a failed check every GenerateFrame is refused until a first frame
  // succeeds.
  num_frames_ = 0;
  if (!CheckCall(f0s, ap, frame_shift, num_frames)) {
    if (frame_shift > 0) std::memset(out, 0, sizeof(float) * frame_shift);
    return;
  }
  // Reseeding makes the same inputs give identical output on each utterance.
  random_.Seed(814);
  const uint32_t n = fft_size_;
  const uint32_t s = static_cast<uint32_t>(frame_shift);
  frame_shift_ = frame_shift;
  num_frames_ = num_frames;
  const float frames = static_cast<float>(num_frames);

  mirror_.clear();
  // mirror_ runs N/2 - 1 down to 1, so upper bin N/2 + 1 + i copies bin N/2 - 1 - i, i.e. bin N -
  // k copies bin k (N = 512: bin 257 copies 255).
  for (uint32_t k = n / 2 - 1; k >= 1; --k) mirror_.push_back(k);
  // 2N samples: a pulse reaches up to N samples past its write position, and output is read from
  // index N/2.
  accumulator_.samples.assign(2 * n, 0.0f);
  accumulator_.position = 0;
  noise_.assign(n, 0.0f);

  // For example, 100 frames of 80 at N = 512 give 8000 + 1536 + 1 = 9537.
  total_length_ = static_cast<uint32_t>(
      frames * static_cast<float>(s) * time_scale_ + 3.0f * n + 1.0f);
  // 0.2 s of slack past total_length_ (3200 samples at 16 kHz). Entries are 1-based fractional
  // frames, capped at the frame count.
  frame_map_.resize(total_length_ + static_cast<uint32_t>(
                                        std::floor(0.2 * sample_rate_ + 0.5)));
  first_capped_ = 0;
  for (size_t i = 0; i < frame_map_.size(); ++i) {
    const float v =
        static_cast<float>(i) / static_cast<float>(s) / time_scale_ + 1.0f;
    if (v > frames && first_capped_ == 0)
      first_capped_ = static_cast<uint32_t>(i);
    frame_map_[i] = std::min(v, frames);
  }
  frame_starts_.resize(num_frames);
  // For 40 frames of 80, first_capped_ = 3121 and step = 3161 / 40 = 79, so frame j starts at 79j.
  const uint32_t step = (first_capped_ + num_frames) / num_frames;
  for (int j = 0; j < num_frames; ++j) {
    frame_starts_[j] = static_cast<float>(j * step);
  }

  // The dispersion: a smoothed random group delay above the crossover.
  dispersion_.resize(n);
  // Uniform values in ±2, weighted toward bins above the crossover and mirrored into an even
  // spectrum. The FFT, the multiply by the kernel and the IFFT then smooth them across bins.
  for (uint32_t k = 0; k <= n / 2; ++k) {
    dispersion_[k] = cmplx<float>{
        high_frequency_weight_[k] * math::Random<float>::Uniform(-2, 2), 0};
  }
  for (uint32_t k = n / 2 + 1; k < n; ++k) {
    dispersion_[k] = dispersion_[mirror_[k - n / 2 - 1]];
  }
  FFT(&dispersion_, &scratch_, n);
  for (uint32_t k = 0; k < n; ++k) {
    dispersion_[k].re *= smoothing_kernel_[k];
    dispersion_[k].im *= smoothing_kernel_[k];
  }
  IFFT(&dispersion_, &scratch_, n);
  const float c = (group_delay_spread_ * bin_spacing_ / 1000.0f) *
                  sqrtf(static_cast<float>(n) * smoothing_width_ /
                        static_cast<float>(sample_rate_));
  std::vector<float> delay(n), phase(n);
  for (uint32_t k = 0; k <= n / 2; ++k) delay[k] = c * dispersion_[k].re;
  for (uint32_t k = n / 2 + 1; k < n; ++k) {
    delay[k] = delay[mirror_[k - n / 2 - 1]];
  }
  // phase is the running sum of delay relative to bin 0.
  phase[0] = delay[0];
  for (uint32_t k = 1; k < n; ++k)
    phase[k] = phase[k - 1] + delay[k] - delay[0];
  const double c2 = static_cast<double>(phase[n - 1]) + phase[1];
  // c2 is reduced modulo 2π toward zero, e.g. 7 gives about 0.717.
  const double c3 = c2 - 2 * M_PI * std::trunc(c2 / (2 * M_PI));
  for (uint32_t k = 0; k < n; ++k) {
    const float psi =
        static_cast<float>(wrap_ramp_[k] * (c3 - 2 * M_PI) - phase[k]);
    // Unit magnitude, so the dispersion changes only phases.
    dispersion_[k] = cmplx<float>{cosf(psi), sinf(psi)};
  }

  pulse_position_ = 0;
  rounded_pulse_position_ = 0;
  next_pulse_frame_ = 0;
  // Without stops, pulses are placed until the position reaches S whatever the limits.
  PlacePulses(f0s, ap, static_cast<float>(s), false);

  noise_frame_ = 0;
  noise_position_ = 0;
  const uint32_t l = sample_rate_ / 1000;
  // An unvoiced start gets 1 ms of noise (16 samples at 16 kHz) at index N/2. That is the first
  // output sample, so only those samples carry noise.
  if (F0At(f0s, 0) == 0 && l != 0) {
    for (uint32_t j = 0; j < l && n / 2 + j < n; ++j) {
      noise_[n / 2 + j] += math::Random<float>::RandGauss(2.0f);
    }
  }
  // The first chunk is already drawn, so the noise clock starts 1 ms in.
  noise_offset_ = noise_position_ = static_cast<float>(sample_rate_) / 1000.0f;
  noise_frame_ = static_cast<uint32_t>(
      std::min(std::floor(FrameAt(0) + 0.5f) - 1.0f, frames));

  // No shift follows here, so the call with index 1 reads these same buffer samples again.
  for (uint32_t k = 0; k < s; ++k) {
    out[k] = n / 2 + k < total_length_ && n / 2 + s < total_length_
                 ? accumulator_.samples[n / 2 + k] + noise_[n / 2 + k]
                 : 0.0f;
  }
}

void MeApExcitation::GenerateFrame(const std::vector<float>& f0s,
                                   const hmm::MatrixProxy<float>& ap,
                                   int frame_shift, int num_frames,
                                   unsigned frame_index, float* out,
                                   bool quiet) {
  if (!CheckCall(f0s, ap, frame_shift, num_frames)) {
    if (frame_shift > 0) std::memset(out, 0, sizeof(float) * frame_shift);
    return;
  }
  // The shift and frame count must match the last successful first frame, and index 0 is refused.
  if (num_frames_ == 0 || frame_shift != frame_shift_ ||
      num_frames != num_frames_ || frame_index == 0) {
    TAVO_ERROR("me_ap_syn: frame %u without a matching first frame",
               frame_index);
    std::memset(out, 0, sizeof(float) * frame_shift);
    return;
  }
  const uint32_t n = fft_size_;
  const uint32_t s = static_cast<uint32_t>(frame_shift);
  // Pulses run ahead of the output, e.g. index 3 with S = 80 places pulses up to 320 while this
  // call outputs positions 160 … 239.
  const float end = static_cast<float>((frame_index + 1.0) * s);
  if (!quiet) PlacePulses(f0s, ap, end, true);

  const float p0 = noise_position_;
  const uint32_t l = sample_rate_ / 1000;
  const float limit = static_cast<float>(total_length_) - 10.0f - n;
  const float variance = quiet ? 0.001f : 2.0f;
  // Each pass adds 1 ms of noise for an unvoiced frame at the buffer position of noise_position_.
  // It then advances 1 ms and rereads the frame from frame_map_.
  while (noise_position_ < end && pulse_position_ < limit &&
         noise_frame_ < f0s.size()) {
    const float b = std::floor(noise_position_ + 0.5f);
    if (b >= frame_map_.size()) break;
    if (F0At(f0s, noise_frame_) == 0 && l != 0) {
      const double first = std::floor(b + noise_offset_ - p0 + 0.5) + n / 2;
      for (uint32_t j = 0; j < l; ++j) {
        const double index = first + j;
        if (index >= 0 && index < n) {
          noise_[static_cast<size_t>(index)] +=
              math::Random<float>::RandGauss(variance);
        }
      }
    }
    noise_position_ += static_cast<float>(sample_rate_) / 1000.0f;
    noise_frame_ = static_cast<uint32_t>(
        std::min(std::floor(frame_map_[static_cast<size_t>(b)] + 0.5f) - 1.0f,
                 static_cast<float>(num_frames_)));
  }
  // noise_offset_ tracks the buffer offset of the noise clock; it drops by S below when the
  // buffers shift.
  noise_offset_ += noise_position_ - p0;

  const double base = (frame_index - 1.0) * s + n / 2;
  // Past total_length_ the output is zeros.
  const bool inside = base + s < total_length_;
  for (uint32_t k = 0; k < s; ++k) {
    out[k] = inside && base + k < total_length_
                 ? accumulator_.samples[n / 2 + k] + noise_[n / 2 + k]
                 : 0.0f;
  }
  // After the shift, buffer index N/2 holds the first sample of the next call, so both
  // buffer-relative positions drop by S.
  ShiftLeft(&accumulator_.samples, s);
  ShiftLeft(&noise_, s);
  noise_offset_ -= static_cast<float>(s);
  accumulator_.position -= static_cast<float>(s);
}

void MeApExcitation::PlacePulses(const std::vector<float>& f0s,
                                 const hmm::MatrixProxy<float>& ap, float end,
                                 bool with_stops) {
  const float limit = static_cast<float>(total_length_) - 10.0f - fft_size_;
  while (pulse_position_ < end) {
    if (with_stops && (pulse_position_ >= limit ||
                       std::ceil(next_pulse_frame_) >= f0s.size())) {
      break;
    }
    PlacePulse(f0s, ap);
  }
}

void MeApExcitation::PlacePulse(const std::vector<float>& f0s,
                                const hmm::MatrixProxy<float>& ap) {
  const float p = pulse_position_;
  const float rounded = std::floor(p + 0.5f);
  rounded_pulse_position_ = static_cast<uint32_t>(rounded);
  // 0-based frame of the rounded position, clamped at 0.
  const uint32_t j = static_cast<uint32_t>(std::max(
      std::floor(FrameAt(rounded_pulse_position_) + 0.5f) - 1.0f, 0.0f));
  pulse_frame_ = j;
  // The order matters: UpdateExcitation reads delay_, noise_spectrum_ and the converter weights
  // set by these three calls.
  const float f0 = LimitCorrectF0(f0s, p, j);
  ComputeFrequencyPhase(p - rounded);
  converter_->ToFrequency(ap[j], mirror_, ap_type_);
  // For example, 16000 / 100 Hz is a period of 160 samples.
  const float period = static_cast<float>(sample_rate_) / f0;
  ComputeNoiseEnvelope(period);
  UpdateExcitation(period, F0At(f0s, j));

  pulse_position_ += period;
  accumulator_.position += period;
  float next =
      std::floor(
          FrameAt(static_cast<size_t>(std::floor(pulse_position_ + 0.5f))) +
          0.5f) -
      1.0f;
  next = std::min(next, static_cast<float>(num_frames_));
  next_pulse_frame_ = next;

  // An unvoiced stretch: the first pulse of the next voiced frame starts at
  // that frame's start, and the write position moves as far as the pulse.
  const size_t next_frame = static_cast<size_t>(std::floor(next + 0.5f));
  if (F0At(f0s, j) == 0 && F0At(f0s, next_frame) > 0) {
    uint32_t v = j;
    bool found = false;
    for (uint32_t c = j + 1; static_cast<float>(c) <= next; ++c) {
      if (F0At(f0s, c) > 0) {
        v = c;
        found = true;
        break;
      }
    }
    if (found && v < frame_starts_.size()) {
      const float start =
          static_cast<float>(static_cast<uint32_t>(frame_starts_[v]));
      // The jump applies only if the pulse just placed lies at least one sample before that frame
      // start.
      if (!((pulse_position_ - period) + 1.0f > start)) {
        accumulator_.position += start - pulse_position_;
        pulse_position_ = start;
      }
    }
  }
}

float MeApExcitation::LimitCorrectF0(const std::vector<float>& f0s, float p,
                                     uint32_t j) const {
  float f = F0At(f0s, j);
  // Unvoiced frames keep the pitch clock ticking at 200 Hz (80 samples at 16 kHz).
  if (f == 0) f = 200;
  // Above half the rate a period would not reach two samples.
  const float half_rate = static_cast<float>(sample_rate_) / 2;
  if (f > half_rate) f = half_rate;
  // Looks one period ahead. If the frame there is voiced and the midpoint frame is voiced too, the
  // midpoint F0 is used. The result is kept at 40 Hz or above.
  size_t q = static_cast<size_t>(
      std::floor(static_cast<float>(sample_rate_) / f + p + 0.5f));
  if (q > frame_map_.size() - 1) q = frame_map_.size() - 1;
  size_t k = static_cast<size_t>(std::floor(frame_map_[q] + 0.5f));
  if (k > f0s.size() - 1) k = f0s.size() - 1;
  if (F0At(f0s, k) > 0) {
    const size_t m = (k + j) / 2;
    if (F0At(f0s, m) > 0) f = std::min(F0At(f0s, m), half_rate);
  }
  return std::max(f, 40.0f);
}

void MeApExcitation::ComputeFrequencyPhase(float t) {
  const uint32_t n = fft_size_;
  for (uint32_t k = 0; k < n; ++k) {
    // exp(i·bin_frequency_[k]·t), with t = p - round(p) in [-0.5, 0.5]; t = 0 gives exactly 1.
    delay_[k] = t == 0 ? cmplx<float>{1, 0}
                       : cmplx<float>{cosf(bin_frequency_[k] * t),
                                      sinf(bin_frequency_[k] * t)};
  }
}

void MeApExcitation::ComputeNoiseEnvelope(float period) {
  const uint32_t n = fft_size_;
  const float fs = static_cast<float>(sample_rate_);
  for (uint32_t k = 0; k < n; ++k) noise_spectrum_[k] = cmplx<float>{0, 0};
  const float seconds = period / fs;
  // τ = 0.01 s. A 160-sample period at 16 kHz gives 2T/τ = 2 and gain sqrt(2 / 0.8647), about
  // 1.52.
  const float gain =
      sqrtf((2 * seconds / 0.01f) / (1 - expf(-2 * seconds / 0.01f)));
  const uint32_t l = static_cast<uint32_t>(std::floor(period + 0.5f));
  // Every burst of a period length is the same: it is drawn from the seed.
  // The sequence is resumed afterwards, so that the unvoiced noise does not
  // restart at every pitch tick (it would repeat with the frame, a buzz).
  const uint64_t resume = math::Random<float>::state();
  random_.Seed(814);
  std::vector<float>& w = time_shifted_pulse_;
  // Reused as burst storage and sized to at least the period so long periods fit. UpdateExcitation
  // later overwrites its first N values.
  w.resize(std::max<size_t>(l, n));
  double mean = 0;
  for (uint32_t i = 0; i < l; ++i) {
    w[i] = math::Random<float>::Uniform(-1.5f, 1.5f);
    mean += w[i];
  }
  if (l > 0) mean /= l;
  for (uint32_t i = 0; i < l && i < n; ++i) {
    noise_spectrum_[i].re = gain * expf(-(static_cast<float>(i) / fs) / 0.01f) *
                            static_cast<float>(w[i] - mean);
  }
  math::Random<float>::set_state(resume);
  FFT(&noise_spectrum_, &scratch_, n);
}

void MeApExcitation::UpdateExcitation(float period, float f0) {
  // Unvoiced frames add no pulse, though the burst was already computed.
  if (f0 == 0) return;
  const uint32_t n = fft_size_;
  const uint32_t l = static_cast<uint32_t>(std::floor(period + 0.5f));
  hanning(2 * l, &hann_);
  for (uint32_t k = 0; k < n; ++k) high_pass_[k] = cmplx<float>{0, 0};
  // A Hann low-pass about 2l wide, mirrored for an even kernel. After the -1/sum scaling and the
  // +1 at index 0, its taps sum to 0, so DC is removed.
  for (uint32_t i = 0; i < l && i < n; ++i) high_pass_[i].re = hann_[l - i];
  for (uint32_t j = 1; j < l && j < n; ++j) {
    high_pass_[n - j].re = high_pass_[j].re;
  }
  float sum = 0;
  for (uint32_t k = 0; k < n; ++k) sum += high_pass_[k].re;
  for (uint32_t k = 0; k < n; ++k) high_pass_[k].re = -high_pass_[k].re / sum;
  high_pass_[0].re += 1;
  FFT(&high_pass_, &scratch_, n);

  const std::vector<float>& a = converter_->noise_weights();
  const std::vector<float>& b = converter_->pulse_weights();
  // The noise term is divided by g and everything is multiplied by g below, so only the pulse part
  // grows with sqrt(period).
  const float g = sqrtf(period);
  for (uint32_t k = 0; k < n / 2; ++k) {
    const cmplx<float> x = Mul(dispersion_[k], high_pass_[k]);
    const cmplx<float> pulse = Scale(Mul(delay_[k], x), 2 * b[k]);
    const cmplx<float> noise =
        Scale(Mul(delay_[k], noise_spectrum_[k]), 2 * a[k]);
    pulse_spectrum_[k] =
        cmplx<float>{pulse.re + noise.re / g, pulse.im + noise.im / g};
  }
  // The upper half mirrors bin N - k; bin N/2 is left out.
  pulse_spectrum_[n / 2] = cmplx<float>{0, 0};
  for (uint32_t k = 1; k < n / 2; ++k) {
    pulse_spectrum_[n - k] =
        cmplx<float>{pulse_spectrum_[k].re, -pulse_spectrum_[k].im};
  }
  IFFT(&pulse_spectrum_, &scratch_, n);
  // Bin-domain index 0 lands at m = N/2 - 1, so the pulse centres near the middle of the window.
  const uint32_t half = (n + 1) / 2;
  for (uint32_t m = 0; m < n; ++m) {
    time_shifted_pulse_[m] = pulse_spectrum_[(m + half + 1) % n].re;
  }
  // Overlap-add at the rounded write position; samples outside the buffer are skipped.
  const long base = static_cast<long>(std::floor(accumulator_.position + 0.5f));
  std::vector<float>& samples = accumulator_.samples;
  for (uint32_t i = 0; i < n; ++i) {
    const long at = base + static_cast<long>(i);
    if (at < 0) continue;
    if (at >= static_cast<long>(samples.size())) break;
    samples[at] += g * overlap_window_[i] * time_shifted_pulse_[i];
  }
}

}  // namespace me
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
