// Template bodies of speech_frame.h.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_SPEECH_FRAME_INL_H_
#define SPEECH_TAVO_ENGINE_VOCODER_SPEECH_FRAME_INL_H_

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/vocoder/speech_frame.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace frame_internal {

// Rates at which every folded F0 (25 ... 800 Hz) has a period of at least one
// sample and the harmonic tables stay small.
constexpr float kMinSamplingRate = 1000;
constexpr float kMaxSamplingRate = 192000;

}  // namespace frame_internal

template <typename T>
void SpeechFrame<T>::Initialize(T sampling_rate, T index_value,
                                const std::vector<T>& amplitudes_in,
                                const std::vector<T>& aperiodicities_in,
                                T f0_in) {
  // The range test is written negated so that NaN, which fails every comparison, is refused too.
  const T fs = sampling_rate;
  if (!(fs >= frame_internal::kMinSamplingRate &&
        fs <= frame_internal::kMaxSamplingRate)) {
    // No period or harmonic count can be formed: an empty frame.
    TAVO_ERROR("SpeechFrame: sampling rate %f outside %d ... %d",
               static_cast<double>(fs),
               static_cast<int>(frame_internal::kMinSamplingRate),
               static_cast<int>(frame_internal::kMaxSamplingRate));
    *this = SpeechFrame<T>();
    // Assigning a default frame clears every vector and count, so t0 and num_sinusoids are both 0.
    return;
  }
  // This is a frequency near 100 Hz with a whole period: 16000 Hz gives 100, and 22050 Hz gives
  // 22050 / round(220.5) = 22050 / 221, about 99.77 Hz.
  f0_default = fs / std::round(fs / T(100));
  if (!std::isfinite(f0_in) || f0_in < 0) {
    TAVO_ERROR("SpeechFrame: F0 %f is not a valid frequency, frame unvoiced",
               static_cast<double>(f0_in));
    f0_in = 0;
  }
  f0 = f0_in;
  if (f0_in == 0) {
    f0_actual = f0_default;
    t0 = static_cast<int32_t>(std::round(fs / f0_default));
  } else {
    // Folding works by octaves: 1000 Hz halves once to 500 (t0 32 at 16 kHz), 20 Hz doubles to 40
    // (t0 400), and 800 stays, because only values above 800 are halved.
    T x = f0_in;
    while (x > T(800)) x = x * T(0.5);
    while (x < T(25)) x = x + x;
    t0 = static_cast<int32_t>(std::round(fs / x));
    // f0 becomes the rate of the rounded period: 120 Hz at 16 kHz gives t0 = round(133.3) = 133
    // and f0 = 16000 / 133, about 120.3.
    f0 = fs / static_cast<T>(t0);
    f0_actual = f0;
  }
  raw_amplitudes = amplitudes_in;
  raw_aperiodicities = aperiodicities_in;
  index = static_cast<int32_t>(index_value);
  // This counts the harmonics up to half the rate, rounded down: 8000 / 100 = 80 for an unvoiced
  // frame at 16 kHz.
  num_sinusoids = static_cast<int32_t>((fs * T(0.5)) / f0_actual);
  frequencies.resize(num_sinusoids);
  for (int32_t i = 0; i < num_sinusoids; ++i) {
    frequencies[i] = static_cast<T>(i + 1) * f0_actual;
  }
  // amplitudes, phases and aperiodicities are not sized here, so Sanity fails until the sampler
  // fills them; voiced_duration is set by the caller afterwards.
  processed = false;
  voiced_duration = 0;
}

template <typename T>
bool SpeechFrame<T>::Sanity() const {
  // The vectors are checked in this order, and only the first mismatch is logged.
  const struct {
    const std::vector<T>* values;
    const char* name;
  } checks[] = {{&frequencies, "frequencies"},
                {&amplitudes, "amplitude"},
                {&phases, "phases"},
                {&aperiodicities, "aperiodicities"}};
  for (const auto& check : checks) {
    if (static_cast<int64_t>(check.values->size()) != num_sinusoids) {
      TAVO_ERROR("%s size %d is not equal to number of harmonics %d",
                 check.name, static_cast<int>(check.values->size()),
                 num_sinusoids);
      return false;
    }
  }
  return true;
}

template <typename T>
bool InRange(const IndexRange& range, const SpeechFrame<T>& frame) {
  // Each end is checked on its own, so a reversed range such as (3, 1) passes.
  if (range.first < 0 || range.last < 0) {
    TAVO_ERROR("IndexRange (%d, %d) contains negative indices", range.first,
               range.last);
    return false;
  }
  if (range.first >= frame.num_sinusoids || range.last >= frame.num_sinusoids) {
    TAVO_ERROR("IndexRange (%d, %d) is out of range [0, %d]", range.first,
               range.last, frame.num_sinusoids);
    return false;
  }
  return true;
}

template <typename T>
bool InRange(int index, const SpeechFrame<T>& frame) {
  if (index < 0) {
    TAVO_ERROR("Index %d is negative", index);
    return false;
  }
  if (index >= frame.num_sinusoids) {
    TAVO_ERROR("Index %d is out of range [0, %d]", index, frame.num_sinusoids);
    return false;
  }
  return true;
}

template <typename T>
bool SplitHeadFromVector(int n, std::vector<T>* source, std::vector<T>* head) {
  // Both checks run before anything is touched, and n < 0 is tested first so the size_t cast never
  // sees a negative value; n = 0 leaves head empty and returns true.
  if (n < 0 || source->size() < static_cast<size_t>(n)) return false;
  head->assign(source->begin(), source->begin() + n);
  source->erase(source->begin(), source->begin() + n);
  return true;
}

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_SPEECH_FRAME_INL_H_
