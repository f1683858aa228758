/*
 * Runs the vocoder's frame cycle. Initialize checks the sizes, picks the mode and sizes one float
 * buffer; it clears at its start and again on late failures, so after any failure c_ is null.
 * FilterFirstFrame carves that buffer into c, cc, cinc and the filter memory d, and loads the
 * first frame's coefficients into c. Each FilterNextFrame passes the new frame through Prepare
 * into cc, runs its mode's sample loop while c moves toward cc, then copies cc into c. Prepare
 * makes the finite check, then runs the mode's own chain of postfilter, conversions and pole
 * scaling.
 */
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
constexpr unsigned kMaxStage = 16;
// The fixed-point LSP conversion's 64-bit values hold up to this order.
constexpr int kMaxFixedPointOrder = 106;
// Scaled samples are kept within this bound so the filter memory stays finite.
constexpr float kSampleBound = 1e20f;

// Clamps to ±kSampleBound. The comparisons are negated so that a NaN fails the first test and
// comes back as +kSampleBound.
inline float Bound(float x) {
  if (!(x <= kSampleBound)) return kSampleBound;
  if (!(x >= -kSampleBound)) return -kSampleBound;
  return x;
}

}  // namespace

bool MlsaVocoder::Initialize(const SynthParams& params, int m, int sample_rate,
                             int frame_period, unsigned stage,
                             bool mel_cepstral) {
  Clear();
  if (stage == 0 && !mel_cepstral) {
    TAVO_ERROR(
        "MLSA vocoder: a voice without mel-cepstra needs a gamma "
        "stage");
    return false;
  }
  if (stage > kMaxStage) {
    TAVO_ERROR("MLSA vocoder: gamma stage %u above %d", stage, kMaxStage);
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
  const bool lsp_mode = stage != 0;
  // Written as a negated range so a NaN coefficient is refused too.
  if (lsp_mode &&
      !(params.postfilter_coef > 0 && params.postfilter_coef <= 1)) {
    TAVO_ERROR("Postfilter coef beta=%e is out of range (0 < beta <=1.0)",
               params.postfilter_coef);
    return false;
  }
  // Stored before the checks that can still fail. Clear does not reset frame_period_, so after a
  // late failure FilterNextFrame still knows how many zeros to write.
  frame_period_ = frame_period;
  interpolation_period_ = 1;
  pade_order_ = 5;
  sample_rate_ = static_cast<float>(sample_rate);
  stage_ = static_cast<int>(stage);
  gamma_ = params.gamma;
  lsp_mode_ = lsp_mode;
  wlf_mode_ = params.mcep_wlf && !lsp_mode_ && mel_cepstral;
  order_ = m;
  if (!lsp_mode_) {
    // Layout is c, cc and cinc (m + 1 each), then the MLSA memory for Pade order 5.
    // FilterFirstFrame carves the pointers in this order.
    storage_.assign(3 * (m + 1) + MlsaFilterMemorySize(m, pade_order_), 0.0f);
    if (wlf_mode_ &&
        !lattice_.Initialize(params.wlf_filter_order,
                             params.wlf_conversion_fft_order / 2)) {
      Clear();
      return false;
    }
  } else {
    // The cascade needs m + 1 memory values per stage. For example, m = 24 and stage 2 give 50
    // values after the 75 of c, cc and cinc.
    storage_.assign(static_cast<size_t>(m + 1) * stage + 3 * (m + 1), 0.0f);
  }
  // Negative means the pointers into storage_ still need carving.
  first_frame_ = -1;
  fixed_point_ = lsp_mode_ && params.fast_lsp2lpc;
  // Above order 106 the conversion falls back to floating point. The warning prints (m + 1) / 3,
  // so m = 119 prints 40.
  if (fixed_point_ && m > kMaxFixedPointOrder) {
    TAVO_WARN(
        "Fixed point LSP conversion cannot be used for static order of %d. "
        "Switching to floating point.",
        (m + 1) / 3);
    fixed_point_ = false;
  }
  equalizer_.Initialize(sample_rate_);
  // An unknown algorithm name fails here, and Clear then leaves c_ null so frames write silence.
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
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<float>().swap(storage_);
  c_ = cc_ = cinc_ = d_ = nullptr;
  energy_scratch_ = EnergyScratch();
  lsp_scratch_ = LspScratch();
  // Detaches pole scaling, so AttachPoleScaling must follow each Initialize.
  pole_scaling_.reset();
  scales_ = nullptr;
  order_ = 0;
}

void MlsaVocoder::AttachPoleScaling(
    std::unique_ptr<PoleScalingPostfilter> postfilter,
    const std::vector<std::vector<float>>* scales) {
  // Needs two vectors, because frame k reads vector k + 1 and vector 0 only primes the two-value
  // history.
  if (postfilter == nullptr || scales == nullptr || scales->size() < 2) return;
  pole_scaling_ = std::move(postfilter);
  scales_ = scales;
  scale_history_.assign(2, 0.0f);
  pole_scaling_->ApplyToFrame(order_ + 1, (*scales_)[0], nullptr,
                              &scale_history_);
}

void MlsaVocoder::ScalePoles(float* frame) {
  // With 3 vectors, frames 0 and 1 are scaled; frame 2 and negative indices are not.
  if (pole_scaling_ == nullptr || frame_index_ < 0 ||
      static_cast<size_t>(frame_index_) + 1 >= scales_->size()) {
    return;
  }
  pole_scaling_->ApplyToFrame(order_ + 1, (*scales_)[frame_index_ + 1], frame,
                              &scale_history_);
}

bool MlsaVocoder::Prepare(const SynthParams& params, float* frame, float* b) {
  const int m = order_;
  // The check comes before any conversion, so a bad frame never reaches the filter, and callers
  // keep the previous coefficients.
  for (int i = 0; i <= m; ++i) {
    if (!std::isfinite(frame[i])) {
      TAVO_ERROR("MLSA vocoder: coefficient %d of the frame is not finite", i);
      return false;
    }
  }
  if (lsp_mode_) {
    lsparrange(frame + 1, m);
    if (!LSPPostfilter(frame, frame, params.postfilter_coef, params.num_pf_iter,
                       m)) {
      TAVO_ERROR("Failed to perform LSP postfiltering.");
      return false;
    }
    lsp2mgc(frame, b, m, gamma_, stage_, fixed_point_, &lsp_scratch_);
    // In this mode poles are scaled on the cepstrum from lsp2mgc, before mc2b and gnorm.
    ScalePoles(b);
    mc2b(b, b, m, params.alpha);
    gnorm(b, b, m, gamma_);
    // b[0] is what FilterCepstral multiplies the excitation by in this mode.
    for (int i = 1; i <= m; ++i) b[i] *= gamma_;
    return true;
  }
  ScalePoles(frame);
  if (wlf_mode_) {
    // The lattice converts the mel-cepstrum itself.
    for (int i = 0; i <= m; ++i) b[i] = frame[i];
  } else {
    mc2b(frame, b, m, params.alpha);
  }
  McepPostfilter(b, frame, params.postfilter_coef, params.alpha, m,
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
  // Carving happens once per Initialize; later first frames only reload c_.
  if (first_frame_ < 0) {
    first_frame_ = 1;
    c_ = storage_.data();
    cc_ = c_ + (m + 1);
    cinc_ = cc_ + (m + 1);
    d_ = cinc_ + (m + 1);
  }
  const bool prepared = Prepare(params, frame, c_);
  if (!prepared) {
    // Silence until a good frame: zero coefficients, and in line-spectral-
    // pair mode a zero gain.
    for (int i = 0; i <= m; ++i) c_[i] = 0;
  }
  if (wlf_mode_) {
    // The lattice starts at its target with no ramp, since there is no earlier frame to move from.
    const float gain = prepared ? lattice_.McepToReflection(c_, m) : 0.0f;
    lattice_.set_gain(gain);
    for (unsigned i = 0; i < lattice_.order(); ++i) {
      lattice_.current()[i] = prepared ? lattice_.target()[i] : 0.0f;
    }
  }
}

void MlsaVocoder::FilterNextFrame(const SynthParams& params, float* frame,
                                  int m, int16_t* out,
                                  const float* excitation) {
  // c_ is null until FilterFirstFrame runs after a successful Initialize, and Clear nulls it
  // again.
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
  const bool prepared = Prepare(params, frame, cc_);
  if (!prepared) {
    // Copying c_ makes every cinc zero, so a rejected frame holds the previous filter for its
    // whole period.
    for (int i = 0; i <= m; ++i) cc_[i] = c_[i];
  }
  if (wlf_mode_) {
    float g1 = lattice_.gain();
    if (prepared) {
      g1 = lattice_.McepToReflection(cc_, m);
    } else {
      for (unsigned i = 0; i < lattice_.order(); ++i) {
        // Target equal to current gives zero increments, and g1 keeps the previous gain, so the
        // lattice holds steady.
        lattice_.target()[i] = lattice_.current()[i];
      }
    }
    FilterLattice(params, g1, out, excitation);
  } else {
    FilterCepstral(params, out, excitation);
  }
  // The per-sample increments leave float rounding in c_. Copying cc_ starts the next frame
  // exactly at this frame's target.
  for (int i = 0; i <= m; ++i) c_[i] = cc_[i];
}

int16_t MlsaVocoder::Output(const SynthParams& params, float x) {
  if (params.apply_low_shelf_equalizer) x = equalizer_.Process(x);
  return ToInt16(compressor_.Apply(x));
}

void MlsaVocoder::FilterCepstral(const SynthParams& params, int16_t* out,
                                 const float* excitation) {
  const int m = order_;
  // Frame period 80 gives a step of 1/80. Sample j uses c plus j/80 of the change, so the last
  // sample is at 79/80 and the final copy into c_ completes the move.
  const float step = static_cast<float>(interpolation_period_) /
                     static_cast<float>(frame_period_);
  for (int i = 0; i <= m; ++i) cinc_[i] = step * (cc_[i] - c_[i]);
  // The count of memory values to zero on a reset, equal to what Initialize allocated for the
  // mode.
  const int memory =
      lsp_mode_ ? (m + 1) * stage_ : MlsaFilterMemorySize(m, pade_order_);
  const float gain = params.output_gain;
  bool reset = false;
  for (int j = 0; j < frame_period_; ++j) {
    float x = excitation[j];
    if (!std::isfinite(x)) x = 0;
    if (lsp_mode_) {
      x = Bound(x * gain * c_[0]);
      x = LspCascadeFilter(x, c_, m, params.alpha, stage_, d_);
    } else {
      // Zero samples skip the scaling: with c_[0] near 1e4, expf gives infinity and 0 times
      // infinity would be NaN. A non-zero sample times infinity becomes 1e20 through Bound.
      if (x != 0) x = Bound(x * gain * expf(c_[0]));
      x = mlsadf(x, c_, m, params.alpha, pade_order_, d_);
    }
    if (!std::isfinite(x)) {
      // The filter blew up (extreme coefficients): restart it from silence.
      std::memset(d_, 0, sizeof(float) * memory);
      x = 0;
      reset = true;
    }
    out[j] = Output(params, x);
    for (int i = 0; i <= m; ++i) c_[i] += cinc_[i];
  }
  // Logged once per frame, however many samples were reset.
  if (reset) TAVO_ERROR("MLSA vocoder: filter output not finite, reset");
}

void MlsaVocoder::FilterLattice(const SynthParams& params, float g1,
                                int16_t* out, const float* excitation) {
  const int p = static_cast<int>(lattice_.order());
  float* current = lattice_.current();
  const float* target = lattice_.target();
  float* increments = lattice_.increments();
  const float ratio = static_cast<float>(interpolation_period_) /
                      static_cast<float>(frame_period_);
  for (int i = 0; i < p; ++i) increments[i] = ratio * (target[i] - current[i]);
  const float g0 = lattice_.gain();
  const float gain_step = ratio * (g1 - g0);
  float gain = g0;
  // The filter runs on the lattice's state buffer, which the reset below zeroes, so its memory
  // carries from frame to frame.
  sigmod::AutoRegressiveWarpedLatticeFilter<float> filter(p, params.alpha,
                                                          lattice_.state());
  bool reset = false;
  for (int j = 0; j < frame_period_; ++j) {
    float x = excitation[j];
    if (!std::isfinite(x)) x = 0;
    // The conversion's interpolated gain replaces the output gain here.
    if (x != 0) x = Bound(x * gain);
    float y = filter.ProcessSample(x, current);
    if (!std::isfinite(y)) {
      for (int i = 0; i < p; ++i) lattice_.state()[i] = 0;
      y = 0;
      reset = true;
    }
    out[j] = Output(params, y);
    for (int i = 0; i < p; ++i) current[i] += increments[i];
    gain += gain_step;
  }
  if (reset) TAVO_ERROR("MLSA vocoder: lattice output not finite, reset");
  // Snaps to the targets and stores g1, so the next frame ramps from exactly here.
  for (int i = 0; i < p; ++i) current[i] = target[i];
  lattice_.set_gain(g1);
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
