// Measurements of spoken audio for end-to-end tests: where the speech lies,
// how loud its edges are, its pitch and whether it clips.

#ifndef SPEECH_TAVO_BRIVO_NORIX_SPEECH_CHECKS_FOR_TEST_H_
#define SPEECH_TAVO_BRIVO_NORIX_SPEECH_CHECKS_FOR_TEST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace speech_tavo_brivo_norix {
namespace testing_util {

// The left channel of interleaved stereo samples.
std::vector<int16_t> LeftChannel(const std::vector<int16_t>& stereo);

// `samples` without the exact zeros before the first and after the last
// non-zero sample (the host's silent padding around an utterance).
std::vector<int16_t> TrimZeros(const std::vector<int16_t>& samples);

// The root mean square of samples [begin, end), 0 for an empty range.
double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end);

// The median pitch in Hz of the voiced frames (40 ms frames every 10 ms
// whose energy is within 25 dB of the loudest frame and whose normalised
// autocorrelation peak between 60 and 400 Hz reaches 0.5), or 0 when no
// frame is voiced.
double MedianPitchHz(const std::vector<int16_t>& samples, int sample_rate);

// The length of the longest run of samples at full scale (32767 or -32768).
size_t LongestClippedRun(const std::vector<int16_t>& samples);

}  // namespace testing_util
}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_SPEECH_CHECKS_FOR_TEST_H_
