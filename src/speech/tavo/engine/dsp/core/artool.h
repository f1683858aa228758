// Linear prediction and the SEEVOC spectral envelope.
//
// Sign convention: A(z) = 1 + a[1] z^-1 + ... + a[p] z^-p, and the reflection
// coefficients k are the ones with a[i+1] = k[i] at step i of the recursion;
// the lattice filters of lattice_filter.h realise 1/A(z) for these k.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_ARTOOL_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_ARTOOL_H_

#include <vector>

namespace speech {
namespace tavo {
namespace sigmod {

// Autocorrelation r[0 ... order] (lag 0 first) to the predictor
// a[0 ... order] (a[0] = 1) and reflection coefficients k[0 ... order-1].
// r[0] <= 0 gives a Warn "LevinsonDurbin: zero energy" and the pass-through
// predictor (a = 1, 0, ...; k all 0). When the prediction error reaches 0 or
// below during the recursion the remaining k and a are 0 (with a Warn).
// Returns true when every step ran; false in those two cases and for
// order < 1, which writes nothing.
template <typename T>
bool LevinsonDurbin(int order, const T* r, T* a, T* k);

extern template bool LevinsonDurbin<double>(int, const double*, double*,
                                            double*);
extern template bool LevinsonDurbin<float>(int, const float*, float*, float*);

// The SEEVOC spectral envelope of the voiced frame wave[first ... last]
// (inclusive) with pitch period `period` samples at `sample_rate` Hz: the
// log-magnitude spectrum of the pre-emphasised, Hann-windowed frame is walked
// harmonic by harmonic, one peak near each expected harmonic, and the peaks
// are joined by a natural cubic spline below 2000 Hz, straight lines above
// 2500 Hz and a blend between. Frames of 257 to 1024 samples (FFT sizes 1024
// and 2048) are supported.
//
// *power receives the window-weighted mean power of the raw frame as soon as
// the frame range is accepted. On success *envelope holds nfft/2 natural-log
// amplitudes, bin k at frequency k sample_rate/nfft. Returns false (with a
// Debug line, envelope untouched) for a bad frame range, an unsupported size,
// a peak count outside 0.8 ... 1.2 times the expected one, a frame without
// usable peaks (silence) or a period whose peaks cannot be told apart.
bool ComputeSeevocSpectralEnvelope(const std::vector<float>& wave, int first,
                                   int last, float period, float sample_rate,
                                   float unused, float* power,
                                   std::vector<float>* envelope);

}  // namespace sigmod
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_ARTOOL_H_
