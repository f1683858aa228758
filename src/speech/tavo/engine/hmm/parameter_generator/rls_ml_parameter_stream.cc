/*
 * Streaming ML parameter generation done as a fixed-lag recursive least-squares filter. Initialize
 * validates the windows and delay and sizes the rings, which are indexed by frame with a
 * power-of-two mask. UpdateInput or ClearInput stages one frame of PDFs. Each GenerateOneFrame
 * call then adds that frame as a prior with the static mean and variance 1/precision. It applies
 * each dynamic window centred D frames back as a scalar measurement, updating the banded
 * covariance and estimates, and outputs the estimate 2D + Wr frames before the newest one,
 * optionally scaled towards the GV.
 */
#include "speech/tavo/engine/hmm/parameter_generator/rls_ml_parameter_stream.h"

#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/parameter_generator/stream_checks.h"
#include "speech/tavo/engine/hmm/parameter_generator/window_coefficient.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// The variance of a frame whose value is unknown.
constexpr float kUnknown = 1e37f;

}  // namespace

// SafeInverse(4) is 0.25. SafeInverse(0) is kUnknown, so a zero precision becomes the unknown
// variance that GenerateOneFrame compares against exactly. SafeInverse(1e20) is 0.
float SafeInverse(float x) {
  if (x >= 1e19f || x <= -1e19f) return 0.0f;
  if (x >= 0.0f && x <= 1e-19f) return kUnknown;
  if (x < 0.0f && x >= -1e-19f) return -kUnknown;
  return 1.0f / x;
}

bool RlsMlParameterStream::Initialize(int dim, int static_dim, int num_delays,
                                      const gv::Model* gv) {
  if (num_delays <= 0) {
    TAVO_ERROR("Number of frame delays should be > 0");
    return false;
  }
  if (windows_ == nullptr || !WindowsAreConsistent(*windows_)) {
    TAVO_ERROR("Streaming parameter generation without a usable window set");
    return false;
  }
  if (static_dim < 1 || dim != windows_->num_windows * static_dim) {
    TAVO_ERROR("Stream of %d values is not %d windows x %d dimensions", dim,
               windows_->num_windows, static_dim);
    return false;
  }
  // The widest reach of any window to either side. The delay must cover it, or a window centred at
  // the newest complete frame would need frames outside the band.
  int widest = 0;
  for (const auto& bounds : windows_->bounds) {
    widest = std::max(widest, std::max(-bounds.first, bounds.second));
  }
  if (num_delays < widest || num_delays > kMaxDelay) {
    TAVO_ERROR(
        "Frame delay %d outside %d (the widest window bound) to %d "
        "frames",
        num_delays, widest, kMaxDelay);
    return false;
  }
  if (!GvModelFits(gv, static_dim)) return false;
  // Fields are assigned only after every check passes, so a failed call leaves an uninitialized
  // stream with num_delays_ 0.
  dim_ = dim;
  static_dim_ = static_dim;
  num_delays_ = num_delays;
  if (dim != static_dim) window_span_ = 2 * windows_->widest_extent + 1;
  const int right = windows_->max_right_bound;
  // The ring holds every frame a step touches, from the output frame
  // t - D (and windows reaching back from t) to the newest frame t + Wr.
  ring_length_ = 256;
  while (ring_length_ < 2 * num_delays + right + 2) ring_length_ *= 2;
  // ring_length_ is a power of two, so frame & ring_mask_ is the slot number modulo the ring
  // length. With D = 2 and Wr = 1, the bound 2 * 2 + 1 + 2 = 7 stays below 256.
  ring_mask_ = ring_length_ - 1;
  const size_t ring = static_cast<size_t>(ring_length_);
  const size_t n = static_cast<size_t>(dim);
  const size_t m = static_cast<size_t>(static_dim);
  // The pi and gain work rows cover offsets -D..Wr around the window centre, D + Wr + 1 rows of M
  // values each.
  const size_t work = static_cast<size_t>(num_delays + right + 1) * m;
  input_mean_.assign(n, 0.0f);
  input_precision_.assign(n, 0.0f);
  mean_ring_.assign(ring * n, 0.0f);
  precision_ring_.assign(ring * n, 0.0f);
  estimate_ring_.assign(ring * m, 0.0f);
  // The covariance is stored by lag, from -2D to 2D, for each ring slot and dimension: 4D + 1 lag
  // planes.
  covariance_.assign(static_cast<size_t>(4 * num_delays + 1) * ring * m, 0.0f);
  pi_.assign(work, 0.0f);
  gain_.assign(work, 0.0f);
  output_.assign(m, 0.0f);
  // Every slot starts with the unknown variance at lag 0, so frames never fed stay unknown and the
  // windows skip them.
  for (int slot = 0; slot < ring_length_; ++slot) {
    std::fill(covariance(0, slot), covariance(0, slot) + m, kUnknown);
  }
  // The first step makes t = D, so the first output frame o = t - D is 0.
  time_ = num_delays - 1;
  gv_buffer_.clear();
  gv_mean_.clear();
  gv_variance_.clear();
  warned_no_gv_ = false;
  // With a GV model, utterance_stats_ is sized to M, so the user can fill it before generating.
  if (gv != nullptr) {
    gv_buffer_.assign(ring, 0.0f);
    utterance_stats_.resize(m);
    for (size_t i = 0; i < m; ++i) {
      gv_mean_.push_back(static_cast<float>(gv->mean[i]));
      gv_variance_.push_back(static_cast<float>(gv->variance[i]));
    }
  }
  return true;
}

// The OneDimPdf variance field carries the precision here, as the header states.
void RlsMlParameterStream::UpdateInput(const std::vector<OneDimPdf>& pdfs) {
  if (static_cast<int>(pdfs.size()) != dim_) {
    TAVO_ERROR("Mismatching stream/PDF dimensions: %d != %d",
               static_cast<int>(pdfs.size()), dim_);
    return;
  }
  // Only the first bad entry of each call is logged; every bad entry is zeroed to mean its frame
  // has no information.
  bool reported = false;
  for (int i = 0; i < dim_; ++i) {
    const float mean = pdfs[i].mean;
    const float precision = pdfs[i].variance;
    if (!std::isfinite(mean) || !std::isfinite(precision) || precision < 0.0f) {
      if (!reported) {
        TAVO_ERROR("Bad input PDF %d (%f, %f) taken as no information", i, mean,
                   precision);
        reported = true;
      }
      input_mean_[i] = 0.0f;
      input_precision_[i] = 0.0f;
      continue;
    }
    input_mean_[i] = mean;
    input_precision_[i] = precision;
  }
}

void RlsMlParameterStream::ClearInput() {
  std::fill(input_mean_.begin(), input_mean_.end(), 0.0f);
  std::fill(input_precision_.begin(), input_precision_.end(), 0.0f);
}

bool RlsMlParameterGenerator::GenerateOneFrame(RlsMlParameterStream* s,
                                               bool use_gv, bool gv_on_first,
                                               const BitVector* mask) const {
  // A stream whose Initialize never succeeded fails here, because num_delays_ is still 0.
  if (s->num_delays_ <= 0 || s->windows_ == nullptr || s->output_.empty()) {
    TAVO_ERROR("Streaming parameter generation is not initialized");
    return false;
  }
  const DynamicWindow& win = *s->windows_;
  const int dims = s->static_dim_;
  const int delay = s->num_delays_;
  const int right = win.max_right_bound;
  // n is the newest frame; a slot of the ring may still hold an older frame's values.
  const int t = ++s->time_;
  const int n = t + right;

  // Clearing every lag at slot n removes the covariances left by the frame that used this slot
  // before.
  for (int lag = -2 * delay; lag <= 2 * delay; ++lag) {
    std::fill(s->covariance(lag, n), s->covariance(lag, n) + dims, 0.0f);
  }
  std::copy(
      s->input_mean_.begin(), s->input_mean_.end(),
      s->mean_ring_.begin() + static_cast<size_t>(n & s->ring_mask_) * s->dim_);
  std::copy(s->input_precision_.begin(), s->input_precision_.end(),
            s->precision_ring_.begin() +
                static_cast<size_t>(n & s->ring_mask_) * s->dim_);
  // The prior of the new frame is its static mean, with variance SafeInverse(precision). It
  // carries no cross-covariance with other frames.
  for (int m = 0; m < dims; ++m) {
    s->estimate(n)[m] = s->input_mean_[m];
    s->covariance(0, n)[m] = SafeInverse(s->input_precision_[m]);
  }

  // Window d is applied at the centre frame t, whose right reach t + right_d never exceeds the
  // newest frame n.
  for (int d = 1; d < win.num_windows; ++d) {
    const int left = win.bounds[d].first;
    const int right_d = win.bounds[d].second;
    // A zero precision (checked for dimension 0 only) skips the window, as does any frame the
    // window touches that is still unknown.
    if (s->precisions(t)[d * dims] == 0.0f) continue;
    bool reaches_unknown = false;
    for (int j = left; j <= right_d; ++j) {
      if (s->covariance(0, t + j)[0] == kUnknown) reaches_unknown = true;
    }
    if (reaches_unknown) continue;
    // pi = P h, where h holds the window's coefficients at offsets left..right_d. Lag u - j at
    // frame t + j is the covariance between frames t + u and t + j.
    for (int m = 0; m < dims; ++m) {
      for (int u = -delay; u <= right; ++u) {
        float sum = 0.0f;
        for (int j = left; j <= right_d; ++j) {
          sum += WindowCoefficient(win, d, j) * s->covariance(u - j, t + j)[m];
        }
        s->pi(u)[m] = sum;
      }
      // q = h' P h, the predicted variance of the windowed value.
      float q = 0.0f;
      for (int j = left; j <= right_d; ++j) {
        q += WindowCoefficient(win, d, j) * s->pi(j)[m];
      }
      const float lambda = s->precisions(t)[d * dims + m];
      const float lq = lambda * q;
      // The Kalman gain factor for a measurement of variance 1/lambda, computed in double. For
      // example, lambda = 4 and q = 0.5 give g = 4/3.
      const float g = static_cast<float>(static_cast<double>(lambda) /
                                         (static_cast<double>(lq) + 1.0));
      for (int u = -delay; u <= right; ++u) s->gain(u)[m] = g * s->pi(u)[m];
    }
    // P -= g * pi * pi'. Each entry is computed once and mirrored to the opposite lag, so both
    // halves of the band stay equal.
    for (int m = 0; m < dims; ++m) {
      for (int u = -delay; u <= right; ++u) {
        for (int v = u; v <= right; ++v) {
          const float x =
              s->covariance(v - u, t + u)[m] - s->gain(v)[m] * s->pi(u)[m];
          s->covariance(v - u, t + u)[m] = x;
          if (v > u) s->covariance(u - v, t + v)[m] = x;
        }
      }
    }
    // e is the innovation: the window's mean minus the value the current estimates predict. The
    // gain then spreads it over offsets -D..Wr.
    for (int m = 0; m < dims; ++m) {
      float predicted = 0.0f;
      for (int j = left; j <= right_d; ++j) {
        predicted += WindowCoefficient(win, d, j) * s->estimate(t + j)[m];
      }
      const float e = s->means(t)[d * dims + m] - predicted;
      for (int u = -delay; u <= right; ++u) {
        s->estimate(t + u)[m] += e * s->gain(u)[m];
      }
    }
  }

  // The estimate of o = t - D is copied first, so GV cases that are skipped or not finite return
  // the plain ML value.
  const int o = t - delay;
  const float* estimate = s->estimate(o);
  std::copy(estimate, estimate + dims, s->output_.begin());
  if (!use_gv) return true;
  if (!s->has_gv()) {
    if (!s->warned_no_gv_) {
      TAVO_WARN("No GV model for this stream: generating without GV");
      s->warned_no_gv_ = true;
    }
    return true;
  }
  // The output frame's own bit: its input number is o - D - Wr.
  const int input = o - delay - right;
  // A frame outside the mask, or one with no mask at all, counts as unmarked and keeps the ML
  // output.
  const bool marked = mask != nullptr && input >= 0 &&
                      static_cast<uint32_t>(input) < mask->size() &&
                      mask->get(static_cast<uint32_t>(input));
  if (!marked) return true;
  for (int m = gv_on_first ? 0 : 1; m < dims; ++m) {
    const float c = estimate[m];
    const float mu = s->utterance_stats_[m].mean;
    const float variance = s->utterance_stats_[m].variance;
    const float target = s->gv_mean_[m];
    // Without a spread to scale, the ML value stays.
    if (!(variance > 0.0f) || !(target > 0.0f) || !std::isfinite(mu)) {
      continue;
    }
    // For example, mu = 0, variance 1, target 4 and c = 1.5 give x = 3. With weight 1, y = 3.
    const float x = mu + std::sqrt(target / variance) * (c - mu);
    const float y = c + s->gv_weight_ * (x - c);
    if (std::isfinite(y)) s->output_[m] = y;
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
