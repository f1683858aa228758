/*
 * Sizes and lays out a whole-utterance parameter stream in a single caller-provided float buffer.
 * BufferFloats gives the count for the sizes set, and Initialize validates those sizes, zeroes the
 * buffer and points every view into it, in the same order that BufferFloats counts.
 */
#include "speech/tavo/engine/hmm/parameter_generator/ml_parameter_stream.h"

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/dynamic_window.h"
#include "speech/tavo/engine/hmm/core/gv_model.h"
#include "speech/tavo/engine/hmm/parameter_generator/stream_checks.h"
#include "speech/tavo/engine/hmm/parameter_generator/window_coefficient.h"

namespace speech {
namespace tavo {
namespace hmm {

// Negative sizes count as 0, so the unsigned arithmetic never wraps. Per frame the stream needs 2N
// + B + M + 2 floats. For example, T = 3, N = 2, M = 1 and B = 3 give 30 floats, and 35 with GV (T
// + 2M more).
size_t MlParameterStream::BufferFloats(bool with_gv) const {
  const size_t t = num_frames > 0 ? static_cast<size_t>(num_frames) : 0;
  const size_t n = dim > 0 ? static_cast<size_t>(dim) : 0;
  const size_t m = static_dim > 0 ? static_cast<size_t>(static_dim) : 0;
  const size_t b = band_width > 0 ? static_cast<size_t>(band_width) : 0;
  size_t floats = (2 * n + b + m + 2) * t;
  if (with_gv) floats += t + 2 * m;
  return floats;
}

bool MlParameterStream::Initialize(float* buffer, const gv::Model* gv) {
  if (windows == nullptr || !WindowsAreConsistent(*windows)) {
    TAVO_ERROR("Parameter stream without a usable window set");
    return false;
  }
  // All checks run before the fill, so a buffer sized for rejected sizes, even an empty one, is
  // never written.
  if (num_frames < 1 || static_dim < 1 || band_width < 1 ||
      dim != windows->num_windows * static_dim) {
    TAVO_ERROR(
        "Bad parameter stream sizes: %d frames, %d values of %d windows x %d "
        "dimensions, band %d",
        num_frames, dim, windows->num_windows, static_dim, band_width);
    return false;
  }
  if (!GvModelFits(gv, static_dim)) return false;
  std::fill(buffer, buffer + BufferFloats(gv != nullptr), 0.0f);
  const size_t t = static_cast<size_t>(num_frames);
  const size_t n = static_cast<size_t>(dim);
  const size_t m = static_cast<size_t>(static_dim);
  const size_t b = static_cast<size_t>(band_width);
  float* p = buffer;
  // Each view starts where the previous one ends. Changing this order or any size means changing
  // BufferFloats to match.
  means = MatrixProxy<float>(p, n, t);
  p += t * n;
  precisions = MatrixProxy<float>(p, n, t);
  p += t * n;
  wuw = MatrixProxy<float>(p, b, t);
  p += t * b;
  g = p;
  p += t;
  wum = p;
  p += t;
  output = MatrixProxy<float>(p, m, t);
  p += t * m;
  // These are reset on every call, so has_gv() is false unless this call got a model.
  gv_work = gv_mean = gv_variance = nullptr;
  if (gv != nullptr) {
    gv_work = p;
    p += t;
    gv_mean = p;
    p += m;
    gv_variance = p;
    for (size_t i = 0; i < m; ++i) {
      gv_mean[i] = static_cast<float>(gv->mean[i]);
      gv_variance[i] = static_cast<float>(gv->variance[i]);
    }
  }
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
