/*
 * Explicitly instantiates for float the FFT, the inverse FFT, the classical radix-2 routine and
 * the Hann window, compiling their template bodies from fft-inl.h once here.
 */
#include "speech/tavo/engine/dsp/core/fft.h"

#include "speech/tavo/engine/dsp/core/fft-inl.h"

namespace speech {
namespace tavo {
namespace dsp {

template bool FFT<float>(complex_vector<float>*, complex_vector<float>*,
                         unsigned);
template bool IFFT<float>(complex_vector<float>*, complex_vector<float>*,
                          unsigned);
template void fft_routine_classical<float>(float*, unsigned, int);

}  // namespace dsp

template void hanning<float>(unsigned, std::vector<float>*);

}  // namespace tavo
}  // namespace speech
