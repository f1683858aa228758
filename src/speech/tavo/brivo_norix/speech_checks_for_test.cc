/*
 * Measures 16-bit audio for tests. MedianPitchHz averages the input down to about 11 kHz and cuts
 * it into 40 ms frames every 10 ms. It keeps the frames within 25 dB of the loudest. For each one
 * it finds the shortest strong autocorrelation peak between 60 and 400 Hz and returns the median
 * of those pitches. The other functions each make one pass over the samples.
 */
#include "speech/tavo/brivo_norix/speech_checks_for_test.h"

#include <algorithm>
#include <cmath>

namespace speech_tavo_brivo_norix {
namespace testing_util {

std::vector<int16_t> LeftChannel(const std::vector<int16_t>& stereo) {
  std::vector<int16_t> left;
  left.reserve(stereo.size() / 2);
  // An odd last sample has no partner and is dropped, so {1,2,3,4,5} gives {1,3}.
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}

std::vector<int16_t> TrimZeros(const std::vector<int16_t>& samples) {
  size_t begin = 0, end = samples.size();
  while (begin < end && samples[begin] == 0) ++begin;
  while (end > begin && samples[end - 1] == 0) --end;
  // When every sample is zero, begin reaches end and the result is empty.
  return std::vector<int16_t>(samples.begin() + begin, samples.begin() + end);
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  end = std::min(end, samples.size());
  if (begin >= end) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  return std::sqrt(sum / static_cast<double>(end - begin));
}

namespace {

// `samples` at about 11 kHz: means of runs of rate / 11025 samples (enough
// of a low-pass for pitch between 60 and 400 Hz, and 16 times less work for
// the autocorrelation at 44.1 kHz).
std::vector<double> Decimate(const std::vector<int16_t>& samples,
                             int sample_rate, int* rate_out) {
  // Integer division: 44100 gives factor 4 and rate 11025, 48000 gives 4 and 12000, and 16000
  // gives factor 1, which copies the input unchanged.
  const int factor = std::max(1, sample_rate / 11025);
  std::vector<double> out;
  out.reserve(samples.size() / factor);
  // A last partial run shorter than factor is dropped.
  for (size_t i = 0; i + factor <= samples.size(); i += factor) {
    double sum = 0;
    for (int k = 0; k < factor; ++k) sum += samples[i + k];
    out.push_back(sum / factor);
  }
  *rate_out = sample_rate / factor;
  return out;
}

}  // namespace

double MedianPitchHz(const std::vector<int16_t>& input, int input_rate) {
  int sample_rate = 0;
  const std::vector<double> samples = Decimate(input, input_rate, &sample_rate);
  // At 11025 Hz the frame is 441 samples, the hop 110, min_lag 27 (about 408 Hz) and max_lag 183
  // (about 60.2 Hz).
  const size_t frame = static_cast<size_t>(sample_rate) * 40 / 1000;
  const size_t hop = static_cast<size_t>(sample_rate) / 100;
  const int min_lag = sample_rate / 400, max_lag = sample_rate / 60;
  // Returns 0 for less audio than one frame, for a rate under 100 Hz (hop 0), or for a frame no
  // longer than the longest lag.
  if (samples.size() < frame || hop == 0 || frame <= size_t(max_lag)) return 0;
  std::vector<double> energies;
  for (size_t start = 0; start + frame <= samples.size(); start += hop) {
    double sum = 0;
    for (size_t i = start; i < start + frame; ++i)
      sum += samples[i] * samples[i];
    energies.push_back(std::sqrt(sum / frame));
  }
  const double loudest = *std::max_element(energies.begin(), energies.end());
  std::vector<double> pitches;
  std::vector<double> r(max_lag + 1);
  for (size_t f = 0; f < energies.size(); ++f) {
    // The floor is the loudest RMS times 10^(-25/20), about 0.056. If the input is all zeros,
    // loudest is 0 and no frame passes.
    if (loudest <= 0 || energies[f] < loudest * std::pow(10.0, -25.0 / 20)) {
      continue;
    }
    const size_t start = f * hop;
    // start + window + max_lag equals start + frame, so every read stays inside the frame. At
    // 11025 Hz the window is 441 - 183 = 258 samples.
    const size_t window = frame - max_lag;  // every lag sees the same count
    double best = 0;
    for (int lag = min_lag; lag <= max_lag; ++lag) {
      double xy = 0, xx = 0, yy = 0;
      for (size_t i = start; i < start + window; ++i) {
        const double x = samples[i], y = samples[i + lag];
        xy += x * y;
        xx += x * x;
        yy += y * y;
      }
      // The normalised correlation lies in [-1, 1]. A silent stretch gives 0 rather than a
      // division by zero.
      r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
      best = std::max(best, r[lag]);
    }
    // Frames whose best correlation is under 0.5, such as noise, count as unvoiced.
    if (best < 0.5) continue;
    // The shortest lag at a peak nearly as strong as the best: multiples of
    // the period correlate as well, and would halve the pitch.
    for (int lag = min_lag; lag <= max_lag; ++lag) {
      // A lag at either end of the range is a peak if it is not below its one neighbour.
      const bool peak = (lag == min_lag || r[lag] >= r[lag - 1]) &&
                        (lag == max_lag || r[lag] >= r[lag + 1]);
      if (peak && r[lag] >= 0.9 * best) {
        pitches.push_back(static_cast<double>(sample_rate) / lag);
        break;
      }
    }
  }
  if (pitches.empty()) return 0;
  // With an even count this picks the upper of the two middle values, for example the third
  // smallest of four pitches.
  std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2,
                   pitches.end());
  return pitches[pitches.size() / 2];
}

size_t LongestClippedRun(const std::vector<int16_t>& samples) {
  size_t longest = 0, run = 0;
  for (int16_t s : samples) {
    // Any sample that is not at full scale resets the run to 0.
    run = (s == 32767 || s == -32768) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix
