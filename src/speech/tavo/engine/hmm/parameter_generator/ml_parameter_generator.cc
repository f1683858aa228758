/*
 * Computes maximum-likelihood parameter trajectories for a stream, one static dimension at a time.
 * It builds banded normal equations from the means and precisions of all window blocks and
 * factorises the band in place as L D L'. Forward and backward substitution then give the
 * trajectory. The optional global-variance step rescales that trajectory around its mean to the
 * target variance, may refine it by gradient steps, and blends it into the output. The stream's
 * wuw, wum, g and gv_work buffers are scratch shared by all these steps and rebuilt for each
 * dimension.
 */
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_generator.h"

#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"
#include "speech/tavo/engine/hmm/parameter_generator/window_coefficient.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace {

// The normal matrix band and right-hand side of static dimension m.
void Calc_WUW_and_WUM(MlParameterStream* s, int m) {
  // Rebuilds wuw and wum from scratch for dimension m, zeroing each frame's row first, so it can
  // be called again after the band was factorised.
  const DynamicWindow& win = *s->windows;
  const int frames = s->num_frames;
  const int band = s->band_width;
  const int dims = s->static_dim;
  for (int t = 0; t < frames; ++t) {
    s->wum[t] = 0.0f;
    float* row = s->wuw[t];
    for (int k = 0; k < band; ++k) row[k] = 0.0f;
    for (int d = 0; d < win.num_windows; ++d) {
      for (int j = win.bounds[d].first; j <= win.bounds[d].second; ++j) {
        // Offsets that reach past either end of the utterance contribute nothing.
        if (t + j < 0 || t + j >= frames) continue;
        const float a = WindowCoefficient(win, d, -j);
        if (a == 0.0f) continue;
        // Window d's values for dimension m sit at column d * static_dim + m of the mean and
        // precision rows.
        const int column = d * dims + m;
        const float au = a * s->precisions[t + j][column];
        s->wum[t] += au * s->means[t + j][column];
        // Only the diagonal and the band above it are stored: row[k] is the entry between frames t
        // and t + k, and it never reaches past the last frame.
        for (int k = 0; k < band && t + k < frames; ++k) {
          const float w = WindowCoefficient(win, d, k - j);
          if (w != 0.0f) row[k] += au * w;
        }
      }
    }
  }
}

// Mean and variance of x over the frames.
void Moments(const float* x, int frames, float* mean, float* variance) {
  // The variance divides by the frame count, not the count minus one; Run guarantees at least one
  // frame.
  float sum = 0.0f;
  for (int t = 0; t < frames; ++t) sum += x[t];
  *mean = sum / static_cast<float>(frames);
  float squares = 0.0f;
  for (int t = 0; t < frames; ++t) {
    squares += (x[t] - *mean) * (x[t] - *mean);
  }
  *variance = squares / static_cast<float>(frames);
}

// Precision from a variance, 0 for a variance that carries no information.
float GvPrecision(float variance) {
  // NaN fails both comparisons and also gives 0; a zero precision removes every GV term from the
  // refinement.
  return variance > 1e-19f && variance < 1e19f ? 1.0f / variance : 0.0f;
}

bool InputIsUsable(const MlParameterStream& s) {
  for (int t = 0; t < s.num_frames; ++t) {
    for (int i = 0; i < s.dim; ++i) {
      const float mean = s.means[t][i];
      const float precision = s.precisions[t][i];
      // A zero precision passes; negative, infinite or NaN values are rejected before any output
      // is written.
      if (!std::isfinite(mean) || !std::isfinite(precision) ||
          precision < 0.0f) {
        TAVO_ERROR("Bad input PDF at frame %d, element %d (%f, %f)", t, i, mean,
                   precision);
        return false;
      }
    }
  }
  return true;
}

// Moves x (variance-scaled already) towards the GV by gradient steps.
void RefineTowardsGv(MlParameterStream* s, int m, float target, float precision,
                     float* x) {
  const int frames = s->num_frames;
  const int band = s->band_width;
  // Run's factorisation overwrote wuw, so the normal equations are rebuilt before the gradient
  // uses them.
  Calc_WUW_and_WUM(s, m);
  float step = 0.1f;
  float prev = 1e10f;
  // Normalises the HMM term by frames times windows; 100 frames and 3 windows give w = 1/300.
  const float w = 1.0f / static_cast<float>(frames * s->windows->num_windows);
  const float frames_f = static_cast<float>(frames);
  for (int iteration = 0; iteration < s->gv_max_steps; ++iteration) {
    float mu = 0.0f;
    float v = 0.0f;
    Moments(x, frames, &mu, &v);
    const float dv = static_cast<float>(-2.0 * precision * (v - target) /
                                        static_cast<double>(frames));
    float* g = s->g;
    // g becomes the symmetric band times x: the stored upper entries of row t plus the mirrored
    // entries held in earlier rows.
    for (int t = 0; t < frames; ++t) {
      float sum = 0.0f;
      for (int i = 0; i < band && t + i < frames; ++i) {
        sum += s->wuw[t][i] * x[t + i];
      }
      for (int i = 1; i < band && i <= t; ++i) {
        sum += s->wuw[t - i][i] * x[t - i];
      }
      g[t] = sum;
    }
    // Each g[t] is read before it is overwritten with that frame's step direction, so one buffer
    // serves both. The direction is the gradient divided by the diagonal term h, and a zero h
    // leaves the frame in place.
    float hmm = 0.0f;
    for (int t = 0; t < frames; ++t) {
      hmm += w * x[t] * (s->wum[t] - 0.5f * g[t]);
      const float deviation = x[t] - mu;
      const double h = -static_cast<double>(w) * s->wuw[t][0] -
                       (2.0 / (static_cast<double>(frames_f) * frames_f)) *
                           ((frames_f - 1.0) * precision * (v - target) +
                            2.0 * precision * deviation * deviation);
      const double numerator = static_cast<double>(w) * (s->wum[t] - g[t]) +
                               static_cast<double>(dv) * deviation;
      g[t] = h != 0.0 ? static_cast<float>(numerator / h) : 0.0f;
    }
    const float gvobj = -0.5f * v * precision * (v - 2.0f * target);
    const float obj = -(hmm + gvobj);
    // The step halves when the objective grew and grows by 1.2 when it fell; the first pass
    // compares against 1e10, so the step usually starts at 0.12.
    if (obj > prev) step *= 0.5f;
    if (obj < prev) step *= 1.2f;
    for (int t = 0; t < frames; ++t) x[t] += step * g[t];
    // Stops once the objective changes by less than 0.01, after that pass's update has been
    // applied.
    if (std::fabs(obj - prev) < 0.01f) break;
    prev = obj;
  }
}

}  // namespace

bool MlParameterGenerator::Run(MlParameterStream* s, bool use_gv,
                               bool gv_on_first, const BitVector* mask) const {
  if (s->band_width < 1) {
    TAVO_ERROR("bad band diagonal width (%d)", s->band_width);
    return false;
  }
  if (s->windows == nullptr || s->num_frames < 1 || s->means.data == nullptr) {
    TAVO_ERROR("Parameter stream is not initialized");
    return false;
  }
  // Checked before anything is written, so rejected input leaves the output untouched.
  if (!InputIsUsable(*s)) return false;
  const int frames = s->num_frames;
  const int band = s->band_width;
  for (int m = 0; m < s->static_dim; ++m) {
    Calc_WUW_and_WUM(s, m);
    MatrixProxy<float>& r = s->wuw;
    // L D L' factorisation in place.
    for (int t = 0; t < frames; ++t) {
      // D ends up in r[t][0], and the L entries replace the off-diagonals, each divided by its
      // frame's D.
      for (int i = 1; i < band && i <= t; ++i) {
        r[t][0] -= r[t - i][i] * r[t - i][i] * r[t - i][0];
      }
      // The negated test also catches NaN; returning here leaves the columns of earlier dimensions
      // already written.
      if (!(r[t][0] > 0.0f) || !std::isfinite(r[t][0])) {
        TAVO_ERROR("Matrix not positive definite (%f <= 0.0)", r[t][0]);
        return false;
      }
      for (int i = 1; i < band && t + i < frames; ++i) {
        for (int j = 1; i + j < band && j <= t; ++j) {
          r[t][i] -= r[t - j][j] * r[t - j][i + j] * r[t - j][0];
        }
        r[t][i] /= r[t][0];
      }
    }
    float* g = s->g;
    // Forward substitution solves L y = wum; the backward pass then divides by D and solves L' c =
    // y.
    for (int t = 0; t < frames; ++t) {
      g[t] = s->wum[t];
      for (int i = 1; i < band && i <= t; ++i) g[t] -= r[t - i][i] * g[t - i];
    }
    for (int t = frames - 1; t >= 0; --t) {
      g[t] /= r[t][0];
      for (int i = 1; i < band && t + i < frames; ++i) {
        g[t] -= r[t][i] * g[t + i];
      }
    }
    for (int t = 0; t < frames; ++t) s->output[t][m] = g[t];

    // GV applies only when asked, when the stream has GV data, and to dimension 0 only with
    // gv_on_first.
    if (!use_gv || !s->has_gv() || (m == 0 && !gv_on_first)) continue;
    const float target = s->gv_mean[m];
    float* x = s->gv_work;
    for (int t = 0; t < frames; ++t) x[t] = s->output[t][m];
    float mu = 0.0f;
    float v = 0.0f;
    Moments(x, frames, &mu, &v);
    // A flat trajectory (variance at the level of rounding noise) or a GV
    // without a target keeps the ML values.
    const float noise = 1e-10f * std::max(1.0f, mu * mu);
    if (!(v > noise) || !(target > 0.0f) || !std::isfinite(target)) continue;
    // A target of 4 and a variance of 1 give ratio 2, doubling each frame's distance from the
    // mean.
    const float ratio = std::sqrt(target / v);
    for (int t = 0; t < frames; ++t) x[t] = mu + ratio * (x[t] - mu);
    if (s->gv_max_steps > 0) {
      RefineTowardsGv(s, m, target, GvPrecision(s->gv_variance[m]), x);
    }
    bool finite = true;
    // Any non-finite frame discards the whole GV result for this dimension.
    for (int t = 0; t < frames; ++t) finite = finite && std::isfinite(x[t]);
    if (!finite) {
      TAVO_WARN("GV refinement of dimension %d diverged; keeping ML values", m);
      continue;
    }
    for (int t = 0; t < frames; ++t) {
      // Frames past the mask's end or with a clear bit keep their ML value; with no mask every
      // frame blends. With gv_weight 0.5, an ML value of 1 and a GV value of 3 give 2.
      if (mask != nullptr &&
          (static_cast<uint32_t>(t) >= mask->size() || !mask->get(t))) {
        continue;
      }
      const float c = s->output[t][m];
      s->output[t][m] = c + s->gv_weight * (x[t] - c);
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
