// The sample generator of the Mirelo vocoder: one pitch period at a time
// between two sampled and processed frames, as a sum of cosines read from a
// 512-entry table. Harmonics present in both frames glide from left to right
// on phase tracks of two parabolas joined at mid-period; the others die out
// or are born under a raised-cosine fade. Harmonics above the fundamental are
// modulated within the period by their aperiodicity and a window following
// the fundamental's phase.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_DSP_ENGINE_H_
#define SPEECH_TAVO_ENGINE_VOCODER_DSP_ENGINE_H_

#include <cstdint>
#include <vector>

#include "speech/tavo/engine/hmm/dsp/random.h"
#include "speech/tavo/engine/vocoder/speech_frame.h"

namespace speech {
namespace tavo {
namespace vocoder {

// Where sinusoid k of a period runs: phase track, amplitude and aperiodicity
// over samples n = 1 ... t0 counted from the left pitch mark.
template <typename T>
struct SinusoidTrajectory {
  T phase_left = 0;      // phi_L
  T frequency_left = 0;  // f_L, table steps per sample
  T c3 = 0;              // first half: phi_L + f_L n + c3 n^2
  T q = 0;               // second half: q + c1 (n - H) + c2 (n - H)^2
  T c1 = 0;
  T c2 = 0;
  T amplitude_left = 0;
  T amplitude_step = 0;  // per sample
  T aperiodicity_left = 0;
  T aperiodicity_step = 0;
};

template <typename T, typename R>
class DspEngine {
 public:
  static constexpr int kTableSize = 512;
  static constexpr int kHalfTableSize = 256;

  // Builds the cosine table; the argument has no effect.
  void Initialize(int unused);

  // Exactly t0 samples from the left frame's pitch mark to the right one's.
  bool SynthesizePeriod(int t0, const SpeechFrame<T>& left,
                        const SpeechFrame<T>& right, std::vector<T>* waveform);
  // Overwrites *waveform with t0 samples of sinusoids 0 ... matched (none
  // for -1: zeros).
  bool SynthesizeMatched(int t0, const SpeechFrame<T>& left,
                         const SpeechFrame<T>& right, int matched,
                         std::vector<T>* waveform);
  // Adds the born (right) or dying (left) sinusoids of the range, faded in
  // towards the right pitch mark or out from the left one.
  bool SynthesizeBirth(int t0, const SpeechFrame<T>& right,
                       const IndexRange& birth, std::vector<T>* waveform);
  bool SynthesizeDeath(int t0, const SpeechFrame<T>& left,
                       const IndexRange& death, std::vector<T>* waveform);
  // A copy of frame with zero amplitudes and random phases.
  void ConstructFadeOutFrame(const SpeechFrame<T>& frame,
                             SpeechFrame<T>* fadeout);
  // The track of sinusoid k for the current period length.
  SinusoidTrajectory<T> ComputeSinusoidTrajectoryParameters(
      const SpeechFrame<T>& left, const SpeechFrame<T>& right, int k) const;

  // cos of a phase in table steps: the entry of the truncated phase & 511.
  T Cosine(T phase) const;

 private:
  // Phase of the track at sample n of the current period.
  T Phase(const SinusoidTrajectory<T>& s, int n) const;
  // Adds the sinusoids of the range, at the frame's constant frequencies
  // and amplitudes, faded in (born) or out over min(frame t0, t0) samples.
  void AddFadedSinusoids(int t0, const SpeechFrame<T>& frame,
                         const IndexRange& range, bool born,
                         std::vector<T>* waveform);
  // The gain of a born or dying sinusoid at the pitch mark of frame.
  T FadeGain(const SpeechFrame<T>& frame, int k) const;

  std::vector<T> table_;
  int32_t period_ = 0;
  T half_period_ = 0;
  int32_t half_whole_ = 0;
  R random_;
  std::vector<T> scratch_;
  std::vector<T> window_;
};

extern template class DspEngine<float, math::Random<float>>;

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_DSP_ENGINE_H_
