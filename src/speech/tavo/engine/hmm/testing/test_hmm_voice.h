// The synthetic HMM voice that tests and the first WAV use: a flexible voice
// of nine phones (sil, a, e, i, o, u, m, n, s), N = 5 emitting states, and
// its parameter file. The same options always give the same bytes.
//
// Models, per phone (the same density in all five states of a stream):
// - mel-cepstra of order 24 from a two-formant envelope on the warped
//   frequency axis (vowels a 750/1300 Hz, e 500/1900, i 300/2300, o 500/900,
//   u 320/800; nasals m 250/1100, n 250/1600; s one broad resonance at
//   5500 Hz; sil flat), gains in natural log units: vowels 5, nasals 4,
//   s 3, sil -1;
// - log F0: s and sil unvoiced; voiced phones ln 120, a stressed vowel
//   ln 135, a voiced phone before sil ln 105;
// - band aperiodicities (voice type 5 only): voiced phones from -30 dB in the
//   lowest band up to -3 dB in the highest, s and sil 0 dB in every band;
// - state durations in frames: vowels 3 5 6 5 3 (x1.4 when stressed),
//   nasals 2 3 4 3 2, s 3 5 6 5 3, sil 4 8 10 8 4.
// Questions: "L-<phone>", "C-<phone>", "R-<phone>" on the triphone context,
// "C-Vowel", "C-Unvoiced", and "Stressed" on the label field "/st:1:" (the
// code of the feature "stress" in "hts_features").
// Header: frame period 80, warping 0.42, windows static, (-0.5 0 0.5),
// (1 -2 1), GV for every non-duration stream, regression classes 1 (vowels),
// 2 (consonants) and 3 (sil) for every density.
#ifndef SPEECH_TAVO_ENGINE_HMM_TESTING_TEST_HMM_VOICE_H_
#define SPEECH_TAVO_ENGINE_HMM_TESTING_TEST_HMM_VOICE_H_

#include <string>
#include <vector>

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

struct TestHmmVoiceOptions {
  unsigned int sample_rate = 16000;  // 16000 or 22050.
  unsigned int voice_type = 5;       // 5 (with band aperiodicities) or 0.
};

// The phones of the voice, "sil" first.
const std::vector<std::string>& TestHmmVoicePhones();

// Every triphone label of the voice's phones, stressed and not.
std::vector<std::string> TestHmmVoiceLabels();

// Writes the voice file (voice-info line first). False after an error line
// for unsupported options or a failed write.
bool WriteTestHmmVoice(const TestHmmVoiceOptions& options, FileResource* file);

// The parameter file of the voice.
std::string TestHmmVoiceParams(const TestHmmVoiceOptions& options);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_TESTING_TEST_HMM_VOICE_H_
