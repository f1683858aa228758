// A vowel for tests, tools and benchmarks of the vocoders: the mel-cepstrum of
// a spectral envelope with formants at 700, 1220 and 2600 Hz whose log range
// is 40 dB, and the closed-form magnitude response of a mel-cepstrum.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_TEST_VOWEL_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_TEST_VOWEL_H_

#include <vector>

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

// Mel-cepstrum c[0..m] of the vowel at warping alpha and rate fs; c[0] is the
// mean log magnitude plus log_gain.
std::vector<float> VowelMelCepstrum(int m, float alpha, float fs,
                                    float log_gain);

// Mel-cepstrum c[0..m] at warping alpha and rate fs of the envelope of
// two-pole resonators at `formants` Hz with `bandwidths` Hz, by quadrature
// over `points` warped frequencies; c[0] is log_gain (the mean log level
// dropped).
std::vector<float> ResonatorMelCepstrum(const std::vector<double>& formants,
                                        const std::vector<double>& bandwidths,
                                        int m, double alpha, double fs,
                                        double log_gain, int points = 1024);
// The warped frequency of w (radians per sample) at warping alpha.
double WarpedFrequency(double w, double alpha);

// ln |H(w)| = sum of c[i] cos(i * warped w) of a mel-cepstrum.
double MelCepstrumLogMagnitude(const std::vector<float>& c, double alpha,
                               double w);

// The line spectral frequencies of the predictor a[0..m] (a[0] = 1, A(z)
// stable): the zeros in (0, pi) of the real and imaginary parts of
// A(e^jw) e^(jw (m+1)/2), ascending, found on a grid by bisection.
std::vector<float> LineSpectralFrequencies(const std::vector<double>& a);

// An LSP frame [K, w1..wm] of the vowel for stage 1 at warping alpha: the
// all-pole model K / A of the vowel's spectrum on the warped axis.
std::vector<float> VowelLspFrame(int m, float alpha, float fs, float log_gain);

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_TEST_VOWEL_H_
