/*
 * Generates one pitch period of samples between two vocoder frames. SynthesizePeriod picks a path
 * by voicing and sinusoid counts. SynthesizeMatched overwrites and sizes the waveform with gliding
 * sinusoids, and SynthesizeDeath and SynthesizeBirth then add faded ones on top, so the matched
 * pass must run first. SynthesizeMatched also sets period_, half_period_, half_whole_ and window_,
 * which the trajectory, phase and harmonic steps read. Initialize must come before any synthesis,
 * as Cosine indexes table_ directly; every failed precondition logs through MIRELO_CHECK and
 * returns false.
 */
#include "speech/tavo/engine/vocoder/dsp_engine.h"

#include <algorithm>
#include <cmath>

#include "speech/tavo/engine/vocoder/check.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

constexpr float kModulationBase = 1.5f;
constexpr size_t kScratchCapacity = 4096;

}  // namespace

template <typename T, typename R>
void DspEngine<T, R>::Initialize(int) {
  // Entry i holds cos(2πi/512), so phases are in table steps: 128 steps is a quarter cycle, and
  // entry 256 is about -1.
  const T step = static_cast<T>(2 * M_PI / kTableSize);
  table_.resize(kTableSize);
  for (int i = 0; i < kTableSize; ++i) {
    table_[i] =
        static_cast<T>(std::cos(static_cast<double>(static_cast<T>(i) * step)));
  }
  random_.Seed(R::kDefaultSeed);
  scratch_.reserve(kScratchCapacity);
  window_.reserve(kScratchCapacity);
}

template <typename T, typename R>
T DspEngine<T, R>::Cosine(T phase) const {
  // Phases stay far inside the int32 range for frames the sampler made; a
  // value outside it (or not finite) reads entry 0.
  if (!(phase > -2e9f && phase < 2e9f)) return table_[0];
  // The mask wraps modulo 512 because 512 is a power of two; truncation goes toward zero, so 3.7
  // reads entry 3 and -1.2 reads entry 511 through two's-complement masking.
  return table_[static_cast<int32_t>(phase) & (kTableSize - 1)];
}

template <typename T, typename R>
SinusoidTrajectory<T> DspEngine<T, R>::ComputeSinusoidTrajectoryParameters(
    const SpeechFrame<T>& left, const SpeechFrame<T>& right, int k) const {
  const T p = static_cast<T>(period_);
  const T h = half_period_;
  const T n = static_cast<T>(kTableSize);
  const T fl = left.frequencies[k], fr = right.frequencies[k];
  const T pl = left.phases[k];
  // m whole cycles are added to the right phase so that it lands nearest to where the mean
  // frequency carries the left phase over the period. Example: pl 0, fl = fr = 10 and t0 100
  // predict 1000; a right phase of 100 gives round(900/512) = 2 and pr 1124.
  const T m = std::round((pl - right.phases[k] + h * fl + h * fr) / n);
  const T pr = right.phases[k] + m * n;
  SinusoidTrajectory<T> s;
  s.phase_left = pl;
  s.frequency_left = fl;
  // These coefficients make the track start at pl with slope fl and end at pr with slope fr at n =
  // t0; at n = H both halves meet with the same value q and slope c1.
  s.c3 = (2 * pr - 2 * pl - 3 * h * fl - h * fr) / (p * p);
  s.q = (2 * pl + h * fl + 2 * pr - h * fr) / 4;
  s.c1 = (2 * pr - 2 * pl - h * fl - h * fr) / p;
  s.c2 = (2 * pl + h * fl + 3 * h * fr - 2 * pr) / (p * p);
  s.amplitude_left = left.amplitudes[k];
  // The linear steps reach the right frame's amplitude and aperiodicity exactly at n = t0.
  s.amplitude_step = (right.amplitudes[k] - left.amplitudes[k]) / p;
  s.aperiodicity_left = left.aperiodicities[k];
  s.aperiodicity_step = (right.aperiodicities[k] - left.aperiodicities[k]) / p;
  return s;
}

template <typename T, typename R>
T DspEngine<T, R>::Phase(const SinusoidTrajectory<T>& s, int n) const {
  const T x = static_cast<T>(n);
  // Samples up to floor(H) use the first parabola; with t0 101, H is 50.5, so sample 51 uses the
  // second with d = 0.5.
  if (n <= half_whole_) {
    return s.phase_left + s.frequency_left * x + s.c3 * x * x;
  }
  const T d = x - half_period_;
  return s.q + s.c1 * d + s.c2 * d * d;
}

template <typename T, typename R>
bool DspEngine<T, R>::SynthesizeMatched(int t0, const SpeechFrame<T>& left,
                                        const SpeechFrame<T>& right,
                                        int matched, std::vector<T>* waveform) {
  // Returns before the checks, so with -1 any t0 succeeds, and a t0 of 0 or less leaves the
  // waveform empty.
  if (matched == -1) {
    waveform->assign(t0 > 0 ? t0 : 0, T(0));
    return true;
  }
  MIRELO_CHECK(left.Sanity(), "left.Sanity()");
  MIRELO_CHECK(right.Sanity(), "right.Sanity()");
  MIRELO_CHECK(InRange(matched, left), "InRange(matched, left)");
  MIRELO_CHECK(InRange(matched, right), "InRange(matched, right)");
  MIRELO_CHECK(t0 > 0, "t0 > 0");
  waveform->assign(t0, T(0));
  // These fields and window_ hold only for the current period and are read by the trajectory and
  // phase helpers called below.
  period_ = t0;
  half_period_ = static_cast<T>(t0) * T(0.5);
  half_whole_ = static_cast<int32_t>(half_period_);
  window_.assign(t0, T(0));
  // Sinusoid 0 runs first: it overwrites the samples and fills window_ from its own cosine, which
  // each later sinusoid reads as it adds in.
  for (int k = 0; k <= matched; ++k) {
    const SinusoidTrajectory<T> s =
        ComputeSinusoidTrajectoryParameters(left, right, k);
    for (int n = 1; n <= t0; ++n) {
      const T c = Cosine(Phase(s, n));
      const T x = static_cast<T>(n);
      const T a = s.amplitude_left + x * s.amplitude_step;
      if (k == 0) {
        window_[n - 1] = T(0.5) - T(0.5) * c;
        (*waveform)[n - 1] = a * c;
      } else {
        const T ap = s.aperiodicity_left + x * s.aperiodicity_step;
        (*waveform)[n - 1] += a * (kModulationBase - ap * window_[n - 1]) * c;
      }
    }
  }
  return true;
}

template <typename T, typename R>
T DspEngine<T, R>::FadeGain(const SpeechFrame<T>& frame, int k) const {
  // The same gain as in SynthesizeMatched, taken at the pitch mark: phase 0 gives window 0 and
  // gain 1.5.
  if (k == 0) return 1;
  const T w = T(0.5) * (1 - Cosine(frame.phases[0]));
  return kModulationBase - w * frame.aperiodicities[k];
}

template <typename T, typename R>
void DspEngine<T, R>::AddFadedSinusoids(int t0, const SpeechFrame<T>& frame,
                                        const IndexRange& range, bool born,
                                        std::vector<T>* waveform) {
  scratch_.assign(t0, T(0));
  const int l = std::min(frame.t0, t0);
  // Born sinusoids fill the last l samples and reach the frame's phase at
  // the right pitch mark; dying ones start from it and fill the first l.
  const int offset = born ? t0 - l : 0;
  const T n = static_cast<T>(kTableSize);
  for (int k = range.first; k <= range.last; ++k) {
    const T g = FadeGain(frame, k) * frame.amplitudes[k];
    const T f = frame.frequencies[k];
    T phase = frame.phases[k];
    if (born) {
      // Rewinding by l steps makes the phase reach the frame's phase exactly at the last sample.
      // Removing whole cycles keeps the value within ±512.
      phase -= static_cast<T>(l) * f;
      phase -= n * std::trunc(phase / n);
    }
    for (int j = offset; j < offset + l; ++j) {
      phase += f;
      scratch_[j] += g * Cosine(phase);
    }
  }
  // The window 0.5 - 0.5 cos rises from about 0 to about 1 at the right
  // pitch mark for births and falls from about 1 to about 0 for deaths.
  const T step = T(kHalfTableSize) / static_cast<T>(l);
  T sum = born ? step : static_cast<T>(l) * step;
  for (int j = offset; j < offset + l; ++j) {
    const T c = table_[static_cast<int32_t>(sum) & (kTableSize - 1)];
    (*waveform)[j] += (T(0.5) - T(0.5) * c) * scratch_[j];
    sum += step;
  }
}

template <typename T, typename R>
bool DspEngine<T, R>::SynthesizeBirth(int t0, const SpeechFrame<T>& right,
                                      const IndexRange& birth,
                                      std::vector<T>* waveform) {
  MIRELO_CHECK(right.Sanity(), "right.Sanity()");
  MIRELO_CHECK(InRange(birth, right), "InRange(birth, right)");
  // The waveform must already hold t0 samples, as SynthesizeMatched leaves it.
  MIRELO_CHECK(t0 > 0 && waveform->size() == static_cast<size_t>(t0),
               "waveform->size() == t0");
  AddFadedSinusoids(t0, right, birth, true, waveform);
  return true;
}

template <typename T, typename R>
bool DspEngine<T, R>::SynthesizeDeath(int t0, const SpeechFrame<T>& left,
                                      const IndexRange& death,
                                      std::vector<T>* waveform) {
  MIRELO_CHECK(left.Sanity(), "left.Sanity()");
  MIRELO_CHECK(InRange(death, left), "InRange(death, left)");
  MIRELO_CHECK(t0 > 0 && waveform->size() == static_cast<size_t>(t0),
               "waveform->size() == t0");
  AddFadedSinusoids(t0, left, death, false, waveform);
  return true;
}

template <typename T, typename R>
void DspEngine<T, R>::ConstructFadeOutFrame(const SpeechFrame<T>& frame,
                                            SpeechFrame<T>* fadeout) {
  *fadeout = frame;
  for (int i = 0; i < fadeout->num_sinusoids; ++i) {
    // Zero amplitudes make the glide to or from this frame fade to or from silence; the phases
    // span 512 steps, one full cycle.
    fadeout->phases[i] = random_.Uniform(T(256), T(768));
    fadeout->amplitudes[i] = 0;
  }
}

template <typename T, typename R>
bool DspEngine<T, R>::SynthesizePeriod(int t0, const SpeechFrame<T>& left,
                                       const SpeechFrame<T>& right,
                                       std::vector<T>* waveform) {
  const int nl = left.num_sinusoids, nr = right.num_sinusoids;
  const bool left_voiced = left.f0 != 0, right_voiced = right.f0 != 0;
  // An f0 of zero marks an unvoiced frame; two unvoiced frames glide all their sinusoids, which
  // needs equal counts.
  if (!left_voiced && !right_voiced) {
    MIRELO_CHECK(nl == nr, "left.num_sinusoids == right.num_sinusoids");
    return SynthesizeMatched(t0, left, right, nl - 1, waveform);
  }
  // With the left frame unvoiced, its sinusoids glide to zero amplitude and all of the right
  // frame's sinusoids are born.
  if (!left_voiced) {
    SpeechFrame<T> fadeout;
    ConstructFadeOutFrame(left, &fadeout);
    MIRELO_CHECK(SynthesizeMatched(t0, left, fadeout, nl - 1, waveform),
                 "SynthesizeMatched( t0, left, fadeout, left.num_sinusoids - "
                 "1, waveform)");
    MIRELO_CHECK(SynthesizeBirth(t0, right, IndexRange{0, nr - 1}, waveform),
                 "SynthesizeBirth(t0, right, birth, waveform)");
    return true;
  }
  if (!right_voiced) {
    SpeechFrame<T> fadeout;
    ConstructFadeOutFrame(right, &fadeout);
    MIRELO_CHECK(SynthesizeMatched(t0, fadeout, right, nr - 1, waveform),
                 "SynthesizeMatched( t0, fadeout, right, "
                 "right.num_sinusoids - 1, waveform)");
    MIRELO_CHECK(SynthesizeDeath(t0, left, IndexRange{0, nl - 1}, waveform),
                 "SynthesizeDeath(t0, left, death, waveform)");
    return true;
  }
  IndexRange death, birth;
  int matched;
  MIRELO_CHECK(nr > 0, "right.num_sinusoids > 0");
  // With nl 10 and nr 14 the ratio is 4/14 ≈ 0.29, so 0 ... 9 glide and 10 ... 13 are born. With
  // nl 10 and nr 7 it is 3/7 ≈ 0.43, so nothing glides: the waveform starts as zeros, all the left
  // sinusoids die and all the right ones are born.
  const T ratio = static_cast<T>(std::abs(nr - nl)) / static_cast<T>(nr);
  if (ratio > T(0.3)) {
    matched = -1;
    death = IndexRange{0, nl - 1};
    birth = IndexRange{0, nr - 1};
  } else {
    matched = std::min(nl, nr) - 1;
    if (nr < nl) death = IndexRange{nr, nl - 1};
    if (nl < nr) birth = IndexRange{nl, nr - 1};
  }
  MIRELO_CHECK(SynthesizeMatched(t0, left, right, matched, waveform),
               "SynthesizeMatched(t0, left, right, matched, waveform)");
  if (death.first != -1) {
    MIRELO_CHECK(SynthesizeDeath(t0, left, death, waveform),
                 "SynthesizeDeath(t0, left, death, waveform)");
  }
  if (birth.first != -1) {
    MIRELO_CHECK(SynthesizeBirth(t0, right, birth, waveform),
                 "SynthesizeBirth(t0, right, birth, waveform)");
  }
  return true;
}

template class DspEngine<float, math::Random<float>>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
