/*
 * Builds test spectra and converts them to the forms the vocoders take. Two-pole resonator log
 * magnitudes are sampled on a midpoint grid of the warped axis: each grid point is mapped back to
 * linear frequency by warping with -alpha. A cosine quadrature then turns the samples into a
 * mel-cepstrum. MelCepstrumLogMagnitude evaluates such a cepstrum back on the warped axis.
 * LineSpectralFrequencies finds the roots of a predictor's symmetric and antisymmetric parts by
 * grid search and bisection. VowelLspFrame chains the vowel mel-cepstrum through
 * WarpedLatticeFilter into a predictor and then into an LSP frame.
 */
#include "speech/tavo/engine/hmm/dsp/test_vowel.h"

#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/hmm/dsp/warped_lattice_filter.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {
namespace {

// Natural log magnitude of three two-pole resonators.
double ResonatorLogMagnitude(double w, double fs) {
  static const double kFormants[] = {700, 1220, 2600};
  static const double kBandwidths[] = {130, 150, 200};
  double l = 0;
  for (int f = 0; f < 3; ++f) {
    // The pole radius shrinks as the bandwidth grows; the angle puts the pole at the formant.
    const double r = std::exp(-M_PI * kBandwidths[f] / fs);
    const double theta = 2 * M_PI * kFormants[f] / fs;
    // |1 - r e^{i(theta - w)}| |1 - r e^{-i(theta + w)}|
    const double a = 1 + r * r - 2 * r * std::cos(theta - w);
    const double b = 1 + r * r - 2 * r * std::cos(theta + w);
    // Minus half the log of the squared magnitudes is the log of 1 / |denominator|.
    l -= 0.5 * (std::log(a) + std::log(b));
  }
  return l;
}

}  // namespace

double WarpedFrequency(double w, double alpha) {
  // alpha 0 gives w unchanged; a positive alpha pushes low frequencies up.
  return w + 2 * std::atan(alpha * std::sin(w) / (1 - alpha * std::cos(w)));
}

std::vector<float> ResonatorMelCepstrum(const std::vector<double>& formants,
                                        const std::vector<double>& bandwidths,
                                        int m, double alpha, double fs,
                                        double log_gain, int points) {
  std::vector<double> level(points);
  std::vector<double> warped(points);
  double mean = 0;
  for (int k = 0; k < points; ++k) {
    // Midpoints keep the grid off 0 and pi.
    warped[k] = M_PI * (k + 0.5) / points;
    const double w = WarpedFrequency(warped[k], -alpha);
    double l = 0;
    for (size_t f = 0; f < formants.size() && f < bandwidths.size(); ++f) {
      const double r = std::exp(-M_PI * bandwidths[f] / fs);
      const double theta = 2 * M_PI * formants[f] / fs;
      const double a = 1 + r * r - 2 * r * std::cos(theta - w);
      const double b = 1 + r * r - 2 * r * std::cos(theta + w);
      l -= 0.5 * (std::log(a) + std::log(b));
    }
    level[k] = l;
    // The mean is removed from the levels, and c[0] is then set to log_gain.
    mean += l / points;
  }
  std::vector<float> c(m + 1);
  for (int i = 0; i <= m; ++i) {
    double sum = 0;
    for (int k = 0; k < points; ++k) {
      sum += (level[k] - mean) * std::cos(i * warped[k]);
    }
    // Cosine series: c[0] is the plain average, and every higher term is doubled.
    c[i] = static_cast<float>(sum / points * (i == 0 ? 1 : 2));
  }
  c[0] = static_cast<float>(log_gain);
  return c;
}

std::vector<float> VowelMelCepstrum(int m, float alpha, float fs,
                                    float log_gain) {
  const int k_points = 2048;
  std::vector<double> warped(k_points), level(k_points);
  double lo = 1e300, hi = -1e300;
  for (int k = 0; k < k_points; ++k) {
    warped[k] = M_PI * (k + 0.5) / k_points;
    // The inverse warping is the warping with -alpha.
    level[k] = ResonatorLogMagnitude(WarpedFrequency(warped[k], -alpha), fs);
    lo = std::min(lo, level[k]);
    hi = std::max(hi, level[k]);
  }
  // 40 dB of range, in natural-log units.
  const double scale = (40.0 / 20.0 * std::log(10.0)) / (hi - lo);
  std::vector<float> c(m + 1);
  for (int i = 0; i <= m; ++i) {
    double sum = 0;
    for (int k = 0; k < k_points; ++k) {
      sum += level[k] * scale * std::cos(i * warped[k]);
    }
    c[i] = static_cast<float>(sum / k_points * (i == 0 ? 1 : 2));
  }
  // c[0] is the mean of the scaled level plus log_gain.
  c[0] += log_gain;
  return c;
}

double MelCepstrumLogMagnitude(const std::vector<float>& c, double alpha,
                               double w) {
  // The cepstrum is evaluated on the warped axis.
  const double wt = WarpedFrequency(w, alpha);
  double l = 0;
  for (size_t i = 0; i < c.size(); ++i) l += c[i] * std::cos(i * wt);
  return l;
}

std::vector<float> LineSpectralFrequencies(const std::vector<double>& a) {
  const int m = static_cast<int>(a.size()) - 1;
  auto part = [&](double w, bool imaginary) {
    double sum = 0;
    for (int k = 0; k <= m; ++k) {
      // Centring the phase at (m + 1)/2 makes the cosine sum the symmetric part and the sine sum
      // the antisymmetric part.
      const double angle = w * ((m + 1) / 2.0 - k);
      sum += a[k] * (imaginary ? std::sin(angle) : std::cos(angle));
    }
    return sum;
  };
  std::vector<float> roots;
  const int steps = 20000;
  for (bool imaginary : {false, true}) {
    // A root is taken from each grid cell whose ends differ in sign; the first and last cells are
    // not searched.
    for (int i = 1; i < steps - 1; ++i) {
      double lo = M_PI * i / steps, hi = M_PI * (i + 1) / steps;
      if ((part(lo, imaginary) > 0) == (part(hi, imaginary) > 0)) continue;
      // 60 halvings shrink a cell of width pi/20000 to double precision.
      for (int b = 0; b < 60; ++b) {
        const double mid = 0.5 * (lo + hi);
        if ((part(mid, imaginary) > 0) == (part(lo, imaginary) > 0)) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      roots.push_back(static_cast<float>(0.5 * (lo + hi)));
    }
  }
  // Sorting merges the two root sets into one ascending list.
  std::sort(roots.begin(), roots.end());
  return roots;
}

std::vector<float> VowelLspFrame(int m, float alpha, float fs, float log_gain) {
  // The mel-cepstrum has order 24 whatever m is.
  const std::vector<float> c = VowelMelCepstrum(24, alpha, fs, log_gain);
  WarpedLatticeFilter lattice;
  // A failed initialisation returns an empty frame.
  if (!lattice.Initialize(m, 256)) return {};
  // The returned gain becomes frame[0]; the predictor supplies m + 1 values.
  const float gain = lattice.McepToReflection(c.data(), 24);
  const std::vector<double> a(lattice.predictor(), lattice.predictor() + m + 1);
  std::vector<float> frame = {gain};
  const std::vector<float> w = LineSpectralFrequencies(a);
  frame.insert(frame.end(), w.begin(), w.end());
  return frame;
}

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
