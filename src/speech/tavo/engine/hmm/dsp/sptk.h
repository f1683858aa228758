// Mel-cepstral synthesis routines of the MLSA vocoder: the MLSA filter with a
// Pade approximation of the exponential, the conversions between mel-cepstra
// and MLSA filter coefficients, the energy of a filter's impulse response and
// the mel-cepstral formant-emphasis postfilter.

#ifndef SPEECH_TAVO_ENGINE_HMM_DSP_SPTK_H_
#define SPEECH_TAVO_ENGINE_HMM_DSP_SPTK_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace tavo {
namespace hmm {
namespace dsp {

// Rows 0 to 5 of the Pade coefficients; row p starts at p (p + 1) / 2.
extern const float kPade[21];

// Size of the MLSA filter memory for order m and Pade order pd.
inline int MlsaFilterMemorySize(int m, int pd) {
  return 3 * (pd + 1) + pd * (m + 2);
}

// One sample x through the MLSA filter of coefficients b[0..m] (b[0] is not
// used: the caller applies exp(b[0])), warping alpha, Pade order pd (4 or 5),
// memory d of MlsaFilterMemorySize(m, pd) floats.
float mlsadf(float x, const float* b, int m, float alpha, int pd, float* d);

// Mel-cepstrum mc[0..m] to MLSA coefficients b[0..m]; mc may equal b.
void mc2b(const float* mc, float* b, int m, float alpha);

// Scratch of b2en, kept by its owner so repeated calls do not allocate.
struct EnergyScratch {
  std::vector<float> mc;
  std::vector<float> freqt;
  std::vector<float> cep;
  std::vector<float> ir;
};

// Number of impulse-response samples b2en sums.
constexpr int kImpulseResponseLength = 96;

// Energy of the first 96 samples of the impulse response of the filter with
// MLSA coefficients b[0..m] and warping alpha.
float b2en(const float* b, int m, float alpha, EnergyScratch* scratch);

// Formant emphasis on the MLSA coefficients b (in place) of the mel-cepstrum
// mc, keeping the impulse-response energy: only when beta > 0 and m >= 2.
void McepPostfilter(float* b, const float* mc, float beta, float alpha, int m,
                    EnergyScratch* scratch);

// Line-spectral-pair synthesis. An LSP frame is m + 1 floats: the linear gain
// K, then the frequencies w1 ... wm in radians, increasing in (0, pi).

// Repairs the frequencies w[0..m-1] in place: folds them into [0, pi], puts
// neighbours in order (one bubble pass) and spreads them at least about
// pi / 10000 / m apart. A frame whose last frequency is below 0.1 becomes
// evenly spaced.
void lsparrange(float* w, int m);

// Widens the formant peaks of in[1..m] into out[1..m] (in may equal out) with
// `iterations` passes of the spacing rule at strength beta; beta 1 changes
// nothing. False, with an Error, for beta outside (0, 1].
bool LSPPostfilter(const float* in, float* out, float beta, int iterations,
                   int m);

// Scratch of lsp2mgc, kept by its owner.
struct LspScratch {
  std::vector<double> real;
  std::vector<int64_t> fixed;
};

// LSP frame lsp[0..m] to the mel-generalised cepstrum mgc[0..m] of
// gamma = -1 / stage, with the LSP-to-LPC step in double or, when
// fixed_point, in 64-bit integers with 49 fractional bits (order up to 106).
void lsp2mgc(const float* lsp, float* mgc, int m, float gamma, int stage,
             bool fixed_point, LspScratch* scratch);

// Gain normalisation of c1[0..m] into c2 (which may be c1).
void gnorm(const float* c1, float* c2, int m, float gamma);

// One sample through the cascade of `stage` warped all-pole sections of the
// normalised coefficients c[1..m]; memory d of stage * (m + 1) floats. x is
// the excitation already scaled by the gain.
float LspCascadeFilter(float x, const float* c, int m, float alpha, int stage,
                       float* d);

}  // namespace dsp
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_DSP_SPTK_H_
