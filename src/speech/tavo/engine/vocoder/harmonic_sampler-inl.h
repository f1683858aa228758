// Template bodies of harmonic_sampler.h.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SAMPLER_INL_H_
#define SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SAMPLER_INL_H_

#include <cmath>
#include <cstdint>

#include "speech/tavo/engine/dsp/core/interpolator_linear.h"
#include "speech/tavo/engine/hmm/dsp/ap_bands.h"
#include "speech/tavo/engine/vocoder/check.h"
#include "speech/tavo/engine/vocoder/harmonic_sampler.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace sampler_internal {

// Harmonics of a period of t0 samples up to the Nyquist frequency; the same
// expression as a frame's sinusoid count.
template <typename T>
int32_t HarmonicCount(T fs, int t0) {
  // Algebraically t0 / 2 truncated, but it divides by the fundamental in Hz so that float rounding
  // gives the same count as the frame's sinusoid count; for fs 16000, t0 133 gives 8000 / 120.3 =
  // 66.5, so 66.
  return static_cast<int32_t>((fs * T(0.5)) / (fs / static_cast<T>(t0)));
}

}  // namespace sampler_internal

template <typename T>
bool MelFrequencyWarper<T>::Initialize(T fs) {
  // Warp factors per sampling rate, linearly interpolated; 11025 Hz falls between 10000 and 12000
  // and gets 0.35 + 0.02 * 1025 / 2000.
  static const T kRates[] = {8000, 10000, 12000, 16000, 22050, 32000};
  static const T kFactors[] = {T(0.31), T(0.35), T(0.37),
                               T(0.42), T(0.46), T(0.46)};
  sigmod::InterpolatorBase<T, sigmod::InterpolatorLinear<T>> interpolator;
  // A failed MIRELO_CHECK logs "condition failed: " plus its text and makes the function return
  // false.
  MIRELO_CHECK(interpolator.Initialize(kRates, kFactors, 6),
               "interpolator.Initialize(frequencies, warp_factors)");
  alpha = interpolator.Interpolate(fs);
  // One row past ceil(fs / 25): a period of exactly fs / 25 samples (an F0
  // folded to just above 25 Hz) has a row too.
  const int rows = static_cast<int>(std::ceil(fs / kLowestF0)) + 1;
  // Row 0 is left empty; row t is indexed directly by the period in samples, so 16 kHz gives 641
  // rows, 0 to 640.
  warped_frequencies.assign(rows, std::vector<T>());
  const T a = alpha;
  for (int t = 1; t < rows; ++t) {
    const int32_t n = sampler_internal::HarmonicCount(fs, t);
    // The fundamental of a t-sample period in radians per sample; harmonic j sits at j times this.
    const T w = static_cast<T>(2 * M_PI / t);
    std::vector<T>& row = warped_frequencies[t];
    row.resize(n > 0 ? n : 0);
    for (int32_t j = 1; j <= n; ++j) {
      const T omega = w * static_cast<T>(j);
      const T s = static_cast<T>(std::sin(static_cast<double>(omega)));
      const T c = static_cast<T>(std::cos(static_cast<double>(omega)));
      // atan2 of these terms is the first-order all-pass phase, equal to omega + 2 atan(a sin
      // omega / (1 - a cos omega)); at the Nyquist frequency it may come out as -pi rather than
      // pi.
      const T y = s * (1 - a * a);
      const T x = c * (1 + a * a) - a - a;
      row[j - 1] = static_cast<T>(
          std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }
  }
  return true;
}

template <typename T, typename R>
bool RandomPhasePulseGenerator<T, R>::Initialize(T fs, T pin,
                                                 T phase_dispersion) {
  // A local generator seeded the same way on every call, so every sampler initialised with the
  // same arguments gets an identical pulse table.
  R random;
  random.Seed(R::kDefaultSeed);
  // One phase per harmonic of the lowest F0: 16 kHz gives ceil(8000 / 25) = 320; a zero, negative
  // or non-finite rate gives 0 and fails the check.
  const double count = std::ceil((fs * T(0.5)) / kLowestF0);
  const int32_t max_number_of_harmonics =
      count >= 1 && count < 1e7 ? static_cast<int32_t>(count) : 0;
  MIRELO_CHECK(max_number_of_harmonics > 0, "max_number_of_harmonics > 0");
  random_phase_pulse_.assign(max_number_of_harmonics, T(0));
  // Entry 0 is left at 0; the rest fall in [pin - dispersion, pin + dispersion], for example [576,
  // 704] for 640 and 64.
  for (int32_t i = 1; i < max_number_of_harmonics; ++i) {
    random_phase_pulse_[i] =
        random.Uniform(pin - phase_dispersion, pin + phase_dispersion);
  }
  return true;
}

template <typename T, typename R>
bool RandomPhasePulseGenerator<T, R>::GeneratePulse(
    std::vector<T>* phases) const {
  // Asking for more phases than the table holds fails, for example 321 at 16 kHz; otherwise the
  // first phases->size() entries are copied.
  MIRELO_CHECK(phases->size() <= random_phase_pulse_.size(),
               "phases->size() <= random_phase_pulse_.size()");
  for (size_t i = 0; i < phases->size(); ++i) {
    (*phases)[i] = random_phase_pulse_[i];
  }
  return true;
}

template <typename T, typename R>
bool SpectralSamplerBase<T, R>::Initialize(T fs, T pin, T phase_dispersion) {
  // Rejects zero, negative, NaN and infinite rates before anything else is built.
  MIRELO_CHECK(fs > 0 && std::isfinite(fs), "sampling_rate > 0");
  sampling_rate_ = fs;
  MIRELO_CHECK(pulse_.Initialize(fs, pin, phase_dispersion),
               "random_phase_pulse_generator_.Initialize( sampling_rate, pin, "
               "phase_dispersion)");
  // Hz to table steps per sample, 512 steps to a cycle: at 16 kHz, 100 Hz becomes 3.2 steps.
  hz_to_steps_ = T(512) / fs;
  return warper_.Initialize(fs);
}

template <typename T>
bool SampleMcepSpectraAtHarmonicFrequencies(const MelFrequencyWarper<T>& warper,
                                            const std::vector<T>& c, int t0,
                                            std::vector<T>* amplitudes) {
  // Evaluates log amplitude c[0] + sum of c[m] cos(m theta) at each warped harmonic theta, with m
  // theta built by repeated addition, then takes exp.
  const int m_count = static_cast<int>(c.size());
  MIRELO_CHECK(m_count > 0, "M > 0");
  // t0 must name an existing non-empty-indexed row, that is 1 to ceil(fs / 25).
  MIRELO_CHECK(
      t0 > 0 && static_cast<size_t>(t0) < warper.warped_frequencies.size(),
      "T < warped_frequencies.size()");
  const std::vector<T>& row = warper.warped_frequencies[t0];
  // One amplitude per entry of the row, so the output length is the harmonic count of t0.
  amplitudes->resize(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    T a = c[0];
    T theta = row[i];
    for (int m = 1; m < m_count; ++m) {
      a += static_cast<T>(std::cos(static_cast<double>(theta))) * c[m];
      theta += row[i];
    }
    (*amplitudes)[i] = static_cast<T>(std::exp(static_cast<double>(a)));
  }
  return true;
}

template <typename T>
bool SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
    const MelFrequencyWarper<T>& warper, const std::vector<T>& c,
    const std::vector<T>& d, int t0, std::vector<T>* amplitudes,
    std::vector<T>* aperiodicities) {
  const int m_ampl = static_cast<int>(c.size());
  const int m_aper = static_cast<int>(d.size());
  MIRELO_CHECK(m_ampl > 0, "M_ampl > 0");
  MIRELO_CHECK(m_aper > 0, "M_aper > 0");
  MIRELO_CHECK(m_aper <= m_ampl, "M_aper <= M_ampl");
  MIRELO_CHECK(
      t0 > 0 && static_cast<size_t>(t0) < warper.warped_frequencies.size(),
      "T < warped_frequencies.size()");
  const std::vector<T>& row = warper.warped_frequencies[t0];
  amplitudes->resize(row.size());
  aperiodicities->resize(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    T a = c[0];
    T p = d[0];
    T theta = row[i];
    // The first m_aper terms feed both sums from one cosine; the second loop finishes the
    // amplitude alone, which is why d may not be longer than c.
    int m = 1;
    for (; m < m_aper; ++m) {
      const T cosine = static_cast<T>(std::cos(static_cast<double>(theta)));
      a += cosine * c[m];
      p += cosine * d[m];
      theta += row[i];
    }
    for (; m < m_ampl; ++m) {
      a += static_cast<T>(std::cos(static_cast<double>(theta))) * c[m];
      theta += row[i];
    }
    (*amplitudes)[i] = static_cast<T>(std::exp(static_cast<double>(a)));
    T ap = static_cast<T>(std::exp(static_cast<double>(p)));
    // Clipping to [0, 1]; written with negated comparisons so a NaN also ends up as 0.
    if (!(ap > 0)) ap = 0;
    if (!(ap < 1)) ap = 1;
    (*aperiodicities)[i] = ap;
  }
  return true;
}

template <typename T>
bool SampleBandAperiodicities(T fs, const std::vector<T>& b, int t0,
                              std::vector<T>* aperiodicities) {
  MIRELO_CHECK(b.size() > 0, "band_aper.size() > 0");
  MIRELO_CHECK(t0 > 0, "T > 0");
  // The band layout comes from the integer sampling rate, and the given value count must match it:
  // 16 kHz needs 5 values, so 12 kHz with one value fails.
  dsp::me::ApBands bands(static_cast<double>(static_cast<int>(fs)));
  MIRELO_CHECK(bands.Init(false), "bands.Init(false)");
  MIRELO_CHECK(static_cast<size_t>(bands.num_bands()) == b.size(),
               "bands.NumBands() == band_aper.size()");
  const size_t n = b.size();
  std::vector<T> a(n);
  for (size_t k = 0; k < n; ++k) {
    // dB to a linear aperiodicity, 1.55 * 10^(b / 20) - 0.014, clipped to [0, 1]: -40 dB gives
    // 0.0015, 0 dB gives 1.536 and clips to 1.
    T v = T(1.55) * std::pow(T(10), T(0.05) * b[k]) - T(0.014);
    if (!(v > 0)) v = 0;
    if (!(v < 1)) v = 1;
    a[k] = v;
  }
  // Piecewise-linear knots: flat inside each band, a 400 Hz ramp centred on each inner band edge,
  // so a harmonic exactly on an edge gets the mean of the two bands.
  std::vector<T> frequencies = {0};
  std::vector<T> values = {a[0]};
  for (size_t k = 1; k < n; ++k) {
    const T edge = static_cast<T>(bands.bands()[k].lower);
    frequencies.push_back(edge - 200);
    values.push_back(a[k - 1]);
    frequencies.push_back(edge + 200);
    values.push_back(a[k]);
  }
  frequencies.push_back(fs * T(0.5));
  values.push_back(a[n - 1]);
  sigmod::InterpolatorBase<T, sigmod::InterpolatorLinear<T>> interp;
  MIRELO_CHECK(interp.Initialize(frequencies, values),
               "interp.Initialize(frequencies_, aperiodicities_)");
  const int32_t count = sampler_internal::HarmonicCount(fs, t0);
  const T f0 = fs / static_cast<T>(t0);
  aperiodicities->resize(count > 0 ? count : 0);
  T f = 0;
  // Harmonic h sits at (h + 1) * f0, accumulated by addition.
  for (int32_t h = 0; h < count; ++h) {
    f += f0;
    (*aperiodicities)[h] = interp.Interpolate(f);
  }
  return true;
}

template <typename T>
bool NormalizeAmplitudesAndFrequencies(T nyquist, T h2s,
                                       SpeechFrame<T>* frame) {
  MIRELO_CHECK(frame->amplitudes.size() == frame->frequencies.size(),
               "frame->amplitudes.size() == frame->frequencies.size()");
  // Scales each amplitude by sqrt(f0 / nyquist), 0.112 for 100 Hz at 16 kHz; since the harmonic
  // count is about nyquist / f0, the summed power of a flat spectrum stays the same at any F0.
  const T g = std::sqrt(frame->f0_actual / nyquist);
  for (T& a : frame->amplitudes) a *= g;
  for (T& f : frame->frequencies) f *= h2s;
  return true;
}

template <typename T, typename R>
bool SpectralSamplerBase<T, R>::CheckPeriod(const SpeechFrame<T>& frame) const {
  // t0 must equal fs / f0_actual to within 0.01 samples, so the warper row and the harmonic
  // frequencies describe the same period.
  MIRELO_CHECK(std::fabs(static_cast<T>(frame.t0) -
                         sampling_rate() / frame.f0_actual) < T(10e-3),
               "abs(frame->t0 - this->sampling_rate() / frame->f0_actual) < "
               "10e-3");
  return true;
}

template <typename T, typename R>
bool SpectralSamplerBase<T, R>::Finish(SpeechFrame<T>* frame) const {
  // One phase per sinusoid, so num_sinusoids may not exceed the pulse table length.
  frame->phases.resize(frame->num_sinusoids);
  MIRELO_CHECK(this->GenerateRandomPulse(&frame->phases),
               "this->GenerateRandomPulse(&frame->phases)");
  const T nyquist = sampling_rate() * T(0.5);
  MIRELO_CHECK(
      NormalizeAmplitudesAndFrequencies(nyquist, this->Hz_to_radians(), frame),
      "NormalizeAmplitudesAndFrequencies( nyquist, this->Hz_to_radians(), "
      "frame)");
  // The frame's own consistency check runs last, after all fields have been filled and converted.
  MIRELO_CHECK(frame->Sanity(), "frame->Sanity()");
  return true;
}

template <typename T, typename R>
bool SpectralSamplerForMcep<T, R>::Sample(SpeechFrame<T>* frame) const {
  // A frame with amplitudes is treated as already sampled and left unchanged, so repeated calls
  // cannot scale or convert it twice.
  if (!frame->amplitudes.empty()) return true;
  if (!this->CheckPeriod(*frame)) return false;
  // Unvoiced frames get zero aperiodicity and never read raw_aperiodicities, which may then be
  // empty.
  if (frame->f0 == 0) {
    MIRELO_CHECK(SampleMcepSpectraAtHarmonicFrequencies(
                     this->mel_warper(), frame->raw_amplitudes, frame->t0,
                     &frame->amplitudes),
                 "SampleMcepSpectraAtHarmonicFrequencies(this->mel_warper(), "
                 "frame->raw_amplitudes, frame->t0, &frame->amplitudes)");
    // Sized by num_sinusoids, which matches the row length because both use the HarmonicCount
    // expression.
    frame->aperiodicities.assign(frame->num_sinusoids, T(0));
  } else {
    MIRELO_CHECK(SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
                     this->mel_warper(), frame->raw_amplitudes,
                     frame->raw_aperiodicities, frame->t0, &frame->amplitudes,
                     &frame->aperiodicities),
                 "SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies( "
                 "this->mel_warper(), frame->raw_amplitudes, "
                 "frame->raw_aperiodicities, frame->t0, &frame->amplitudes, "
                 "&frame->aperiodicities)");
  }
  return this->Finish(frame);
}

template <typename T, typename R>
bool SpectralSamplerForMcepWithBandAperiodicities<T, R>::Sample(
    SpeechFrame<T>* frame) const {
  if (!frame->amplitudes.empty()) return true;
  if (!this->CheckPeriod(*frame)) return false;
  // Amplitudes come from the mel cepstrum alone here; the per-band values only drive aperiodicity.
  MIRELO_CHECK(SampleMcepSpectraAtHarmonicFrequencies(
                   this->mel_warper(), frame->raw_amplitudes, frame->t0,
                   &frame->amplitudes),
               "SampleMcepSpectraAtHarmonicFrequencies(this->mel_warper(), "
               "frame->raw_amplitudes, frame->t0, &frame->amplitudes)");
  if (frame->f0 == 0) {
    frame->aperiodicities.assign(frame->num_sinusoids, T(0));
  } else {
    MIRELO_CHECK(SampleBandAperiodicities(this->sampling_rate(),
                                          frame->raw_aperiodicities, frame->t0,
                                          &frame->aperiodicities),
                 "SampleBandAperiodicities( this->sampling_rate(), "
                 "frame->raw_aperiodicities, frame->t0, "
                 "&frame->aperiodicities)");
  }
  return this->Finish(frame);
}

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_HARMONIC_SAMPLER_INL_H_
