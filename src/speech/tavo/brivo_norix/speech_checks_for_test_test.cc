/*
 * Tests the speech measurements on synthetic audio: harmonic vowels of known pitch at 44.1 and 16
 * kHz, Gaussian noise, silence and too-short input. Small worked cases cover the edge, channel,
 * RMS and clipping helpers.
 */
#include "speech/tavo/brivo_norix/speech_checks_for_test.h"

#include <cmath>
#include <random>
#include <vector>

#include "gtest/gtest.h"

namespace speech_tavo_brivo_norix {
namespace testing_util {
namespace {

// A voiced sound: `f0` Hz with ten harmonics falling off like a glottal
// source, `seconds` long.
std::vector<int16_t> Vowel(double f0, int rate, double seconds) {
  std::vector<int16_t> out(static_cast<size_t>(rate * seconds));
  for (size_t n = 0; n < out.size(); ++n) {
    double x = 0;
    for (int h = 1; h <= 10; ++h) {
      // Harmonic h has amplitude 1/h and a phase of h radians. The ten amplitudes add up to about
      // 2.93, so 4000 times the sum stays under about 11700, well inside int16.
      x += std::sin(2 * M_PI * f0 * h * n / rate + h) / h;
    }
    out[n] = static_cast<int16_t>(4000 * x);
  }
  return out;
}

TEST(SpeechChecksTest, PitchOfVowelsAtTheEngineAndHostRates) {
  struct Case {
    double f0;
    int rate;
  } cases[] = {
      {200, 44100}, {120, 44100}, {250, 16000}, {150, 16000}, {90, 44100}};
  for (const Case& c : cases) {
    // The tolerance is 3% of f0, for example ±6 Hz at 200 Hz.
    EXPECT_NEAR(MedianPitchHz(Vowel(c.f0, c.rate, 0.5), c.rate), c.f0,
                c.f0 * 0.03)
        << c.f0 << " Hz at " << c.rate;
  }
}

TEST(SpeechChecksTest, NoPitchInNoiseSilenceOrTooLittleAudio) {
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0, 3000);
  std::vector<int16_t> noise(22050);
  for (int16_t& s : noise) s = static_cast<int16_t>(gauss(random));
  EXPECT_EQ(MedianPitchHz(noise, 44100), 0);
  EXPECT_EQ(MedianPitchHz(std::vector<int16_t>(44100, 0), 44100), 0);
  // 100 samples are less than one frame, which needs 441 decimated samples, that is 1764 input
  // samples at 44.1 kHz.
  EXPECT_EQ(MedianPitchHz(std::vector<int16_t>(100, 5), 44100), 0);
  // Quiet noise around a vowel does not drag the median.
  std::vector<int16_t> mixed(noise.begin(), noise.end());
  // Dividing by 100 brings the noise from a deviation of 3000 to about 30, far below the vowel and
  // under the 25 dB floor, so only vowel frames are measured.
  for (int16_t& s : mixed) s /= 100;
  const std::vector<int16_t> vowel = Vowel(180, 44100, 0.5);
  mixed.insert(mixed.end(), vowel.begin(), vowel.end());
  EXPECT_NEAR(MedianPitchHz(mixed, 44100), 180, 5);
}

TEST(SpeechChecksTest, EdgesChannelsAndClipping) {
  EXPECT_EQ(TrimZeros({0, 0, 3, 0, -1, 0}), (std::vector<int16_t>{3, 0, -1}));
  EXPECT_TRUE(TrimZeros({0, 0}).empty());
  EXPECT_EQ(LeftChannel({1, 2, 3, 4, 5}), (std::vector<int16_t>{1, 3}));
  // (9 + 16) / 2 = 12.5 over the first two samples. The range [1, 5) on a single sample is clamped
  // to empty and gives 0.
  EXPECT_EQ(Rms({3, -4, 0}, 0, 2), std::sqrt(12.5));
  EXPECT_EQ(Rms({3}, 1, 5), 0);
  // The run 32767, 32767, -32768 mixes both full-scale values and counts 3. 32766 and -32767 are
  // not full scale.
  EXPECT_EQ(LongestClippedRun({1, 32767, 32767, -32768, 5, -32768}), 3u);
  EXPECT_EQ(LongestClippedRun({32766, -32767}), 0u);
}

}  // namespace
}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix
