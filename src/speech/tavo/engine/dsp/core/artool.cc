#include "speech/tavo/engine/dsp/core/artool.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/dsp/core/artool-inl.h"
#include "speech/tavo/engine/dsp/core/djbfft.h"
#include "speech/tavo/engine/dsp/core/interpolator_linear.h"
#include "speech/tavo/engine/dsp/core/interpolator_splines.h"

namespace speech {
namespace tavo {
namespace sigmod {

template bool LevinsonDurbin<double>(int, const double*, double*, double*);
template bool LevinsonDurbin<float>(int, const float*, float*, float*);

namespace {

// Round half away from zero of a float quotient, clamped to [lo, hi] before
// the conversion so that huge or NaN quotients stay defined.
int RoundClamped(float q, int lo, int hi) {
  const float r = std::round(q);
  if (!(r > lo)) return lo;
  if (r > hi) return hi;
  return static_cast<int>(r);
}

// The expected harmonic count as printed: truncated, 0 when undefined.
int ExpectedForMessage(float expected) {
  if (!(expected >= 0) || expected >= static_cast<float>(INT_MAX)) return 0;
  return static_cast<int>(expected);
}

bool FailTooFew(float expected, int found) {
  TAVO_DEBUG("found too few quasi-harmonics (expected %d, found %d)\n",
             ExpectedForMessage(expected), found);
  return false;
}

// The natural-log amplitude spectrum S[0 ... half-1] of the pre-emphasised,
// windowed frame, with the pre-emphasis c divided out again.
void LogSpectrum(const float* frame, int length, const std::vector<float>& w,
                 float c, unsigned nfft, std::vector<float>* spectrum) {
  const unsigned half = nfft / 2;
  std::vector<float> packed(nfft, 0.0f);
  for (int i = 0; i < length; ++i) {
    const float previous = i > 0 ? frame[i - 1] : 0.0f;
    const float value = (frame[i] - c * previous) * w[i];
    // Half-interleaved: sample j at float 2j, sample j + half at 2j + 1.
    const unsigned j = static_cast<unsigned>(i);
    packed[j < half ? 2 * j : 2 * (j - half) + 1] = value;
  }
  dsp::djbfft::RealFFT(packed.data(), nfft);
  std::vector<cmplx<float>> bins(half);
  dsp::djbfft::UnpackReal(packed.data(), nfft, bins.data());

  const double log_length =
      std::log(static_cast<double>(static_cast<float>(length)));
  const float step = static_cast<float>(3.141592653589793 / half);
  spectrum->resize(half);
  for (unsigned k = 0; k < half; ++k) {
    const float magnitude2 = bins[k].re * bins[k].re + bins[k].im * bins[k].im;
    const float theta = step * static_cast<float>(k);
    const float real =
        static_cast<float>(1.0 - c * std::cos(static_cast<double>(theta)));
    const float imag =
        static_cast<float>(c * std::sin(static_cast<double>(theta)));
    const float g = real * real + imag * imag;
    const float s = static_cast<float>(
        0.5 * std::log(static_cast<double>(magnitude2)) - log_length);
    (*spectrum)[k] =
        static_cast<float>(s - 0.5 * std::log(static_cast<double>(g)));
  }
}

// The bin of the largest S[k] over [lo, hi] among local peaks (when
// `peaks_only`) or among all bins; ties go to the lowest bin; -1 when no
// value beats minus infinity (a silent or NaN spectrum).
int LargestBin(const std::vector<float>& s, int lo, int hi, bool peaks_only) {
  int best = -1;
  float best_value = -std::numeric_limits<float>::infinity();
  for (int k = lo; k <= hi; ++k) {
    if (peaks_only && !(s[k - 1] < s[k] && s[k] > s[k + 1])) continue;
    if (s[k] > best_value) {
      best_value = s[k];
      best = k;
    }
  }
  return best;
}

}  // namespace

bool ComputeSeevocSpectralEnvelope(const std::vector<float>& wave, int first,
                                   int last, float period, float sample_rate,
                                   float /*unused*/, float* power,
                                   std::vector<float>* envelope) {
  const int64_t length64 = static_cast<int64_t>(last) - first + 1;
  if (length64 == 0) {
    TAVO_DEBUG("Bad frame size (= %d)\n", 0);
    return false;
  }
  if (first < 0 || length64 < 0 ||
      static_cast<int64_t>(last) >= static_cast<int64_t>(wave.size())) {
    TAVO_DEBUG(
        "speech frame exceeds wave size (first sample = %d, last_sample = %d)",
        first, last);
    return false;
  }
  const int length = static_cast<int>(length64);
  // The smallest power of two above 2L - 1 (odd, so never equal to it
  // except for L = 1).
  uint64_t nfft64 = 2 * static_cast<uint64_t>(length) - 1;
  for (int shift = 1; shift < 64; shift *= 2) nfft64 |= nfft64 >> shift;
  nfft64 += 1;
  const float* frame = wave.data() + first;

  std::vector<float> w(length);
  const float a =
      static_cast<float>(6.283185307179586 / static_cast<float>(length + 1));
  float window_sum = 0;
  for (int i = 0; i < length; ++i) {
    const float angle = a * static_cast<float>(i + 1);
    w[i] =
        static_cast<float>(0.5 * (1.0 - std::cos(static_cast<double>(angle))));
    window_sum += w[i];
  }
  float weighted = 0;
  for (int i = 0; i < length; ++i) weighted += frame[i] * frame[i] * w[i];
  *power = weighted / window_sum;

  if (nfft64 != 1024 && nfft64 != 2048) {
    TAVO_DEBUG("fft size %d is not supported",
               nfft64 > INT_MAX ? INT_MAX : static_cast<int>(nfft64));
    return false;
  }
  const unsigned nfft = static_cast<unsigned>(nfft64);
  const int half = static_cast<int>(nfft / 2);

  const float f0 = sample_rate / period;
  const float bin_width = sample_rate / static_cast<float>(nfft);
  const float nyquist = sample_rate / 2;
  const float expected = nyquist / f0;
  if (!(std::isfinite(f0) && f0 > 0 && std::isfinite(bin_width) &&
        bin_width > 0)) {
    return FailTooFew(expected, 0);
  }

  float correlation = 0, energy = 0;
  for (int i = 1; i < length; ++i) {
    correlation += frame[i - 1] * frame[i];
    energy += frame[i] * frame[i];
  }
  // A silent frame has no pre-emphasis coefficient and no peaks.
  if (!(energy > 0)) return FailTooFew(expected, 0);
  const float c = correlation / energy;

  std::vector<float> s;
  LogSpectrum(frame, length, w, c, nfft, &s);

  // Walk the quasi-harmonics upward, one peak near each expected harmonic.
  std::vector<float> bins, values;
  bins.reserve(200);
  values.reserve(200);
  bins.push_back(0);
  values.push_back(0);
  int previous = 0;
  float f = bin_width * std::round(f0 / bin_width);
  while (f < nyquist) {
    const float lo_quotient = std::round((f - f0 / 2) / bin_width);
    if (lo_quotient >= static_cast<float>(half - 1)) break;
    const int lo = RoundClamped(lo_quotient, 0, half - 2);
    const int hi = RoundClamped((f + f0 / 2) / bin_width, lo, half - 2);
    int k = LargestBin(s, lo > 1 ? lo : 1, hi, true);
    if (k < 0) {
      const int q = (hi - lo + 1) / 4;
      k = LargestBin(s, lo + q, hi - q, false);
    }
    const int found = static_cast<int>(bins.size()) - 1;
    if (k < 0) return FailTooFew(expected, found);
    if (k <= previous) {
      // Peaks closer than a bin (F0 below the bin width) cannot be told
      // apart; the interpolators would refuse them.
      TAVO_DEBUG("quasi-harmonic peak at bin %d does not follow bin %d", k,
                 previous);
      return false;
    }
    bins.push_back(static_cast<float>(k));
    values.push_back(s[k]);
    previous = k;
    f = f0 + bin_width * static_cast<float>(k);
  }
  const int found = static_cast<int>(bins.size()) - 1;
  if (found == 0) return FailTooFew(expected, 0);
  bins.push_back(static_cast<float>(half));
  values.push_back(values.back());
  values[0] = values[1] - 1.3815510f;

  if (found < 0.8f * expected) return FailTooFew(expected, found);
  if (found > 1.2f * expected) {
    TAVO_DEBUG("found too many quasi-harmonics (expected %d, found %d)\n",
               ExpectedForMessage(expected), found);
    return false;
  }

  InterpolatorBase<float, InterpolatorSplines<float>> spline;
  InterpolatorBase<float, InterpolatorLinear<float>> linear;
  if (!spline.Initialize(bins, values) || !linear.Initialize(bins, values)) {
    return false;
  }
  const int k1 = RoundClamped(2000.0f / bin_width, 0, half);
  const int k2 = RoundClamped(2500.0f / bin_width, k1, half);
  std::vector<float> result(half);
  for (int k = 0; k < k1; ++k)
    result[k] = spline.Interpolate(static_cast<float>(k));
  for (int k = k1; k < k2; ++k) {
    const float t = static_cast<float>(k - k1) / static_cast<float>(k2 - k1);
    const float at = static_cast<float>(k);
    result[k] = (1 - t) * spline.Interpolate(at) + t * linear.Interpolate(at);
  }
  for (int k = k2; k < half; ++k)
    result[k] = linear.Interpolate(static_cast<float>(k));
  envelope->swap(result);
  return true;
}

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech
