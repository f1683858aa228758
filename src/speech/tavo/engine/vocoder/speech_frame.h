// One frame of the Mirelo harmonic vocoder: the synthesizer's mel-cepstrum,
// aperiodicity description and F0 for one frame period, and the harmonics
// that the spectral sampler and the harmonic processing derive from them.
//
// Inside the vocoder phases and angular frequencies are counted in table
// steps, 512 to a cycle: a frequency in Hz times 512 / fs is a phase step per
// sample.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_SPEECH_FRAME_H_
#define SPEECH_TAVO_ENGINE_VOCODER_SPEECH_FRAME_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {
namespace vocoder {

template <typename T>
struct SpeechFrame {
  // Fills the frame from one frame of synthesizer output: F0 0 is unvoiced
  // (about 100 Hz, fs / F0 whole); a voiced F0 is folded by octaves into
  // [25, 800] Hz and rounded to a whole period. A negative or non-finite F0
  // is unvoiced, with an Error. Sizes `frequencies` (in Hz) only. A rate
  // outside 1000 ... 192000 Hz leaves an empty frame (no sinusoids), with an
  // Error.
  void Initialize(T sampling_rate, T index,
                  const std::vector<T>& raw_amplitudes,
                  const std::vector<T>& raw_aperiodicities, T f0);

  // Whether the four per-harmonic vectors hold num_sinusoids entries; an
  // Error for the first that does not.
  bool Sanity() const;

  std::vector<T> raw_amplitudes;
  std::vector<T> raw_aperiodicities;
  int32_t index = 0;
  T f0_default = 0;
  T f0 = 0;
  int32_t t0 = 0;
  int32_t num_sinusoids = 0;
  T f0_actual = 0;
  std::vector<T> frequencies;
  bool processed = false;
  int32_t voiced_duration = 0;
  std::vector<T> amplitudes;
  std::vector<T> phases;
  std::vector<T> aperiodicities;
};

// An inclusive run of sinusoid indices; (-1, -1) is no run.
struct IndexRange {
  int32_t first = -1;
  int32_t last = -1;
};

// Whether both ends of the range (in any order) or the index name sinusoids
// of the frame; an Error otherwise.
template <typename T>
bool InRange(const IndexRange& range, const SpeechFrame<T>& frame);
template <typename T>
bool InRange(int index, const SpeechFrame<T>& frame);

// Moves the first n samples of *source into *head (resized to n); false, and
// nothing changed, when source holds fewer than n samples or n < 0.
template <typename T>
bool SplitHeadFromVector(int n, std::vector<T>* source, std::vector<T>* head);

extern template struct SpeechFrame<float>;
extern template bool InRange<float>(const IndexRange&,
                                    const SpeechFrame<float>&);
extern template bool InRange<float>(int, const SpeechFrame<float>&);
extern template bool SplitHeadFromVector<float>(int, std::vector<float>*,
                                                std::vector<float>*);

}  // namespace vocoder
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_VOCODER_SPEECH_FRAME_H_
