/*
 * Instantiates the template bodies of djbfft-inl.h once for a fixed list of types and sizes. Other
 * files can then call these transforms through djbfft.h without including the inline header. A
 * combination not listed here has no definition to link against.
 */
#include "speech/tavo/engine/dsp/core/djbfft.h"

#include "speech/tavo/engine/dsp/core/djbfft-inl.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace djbfft {

// Complex float transforms at 8, 16, 128, 256, 2048 and 4096 points, in both directions.
template void DJBFFT<float, 8>::FFT(cmplx<float>*);
template void DJBFFT<float, 8>::InvFFT(cmplx<float>*);
template void DJBFFT<float, 16>::FFT(cmplx<float>*);
template void DJBFFT<float, 16>::InvFFT(cmplx<float>*);
template void DJBFFT<float, 128>::FFT(cmplx<float>*);
template void DJBFFT<float, 128>::InvFFT(cmplx<float>*);
template void DJBFFT<float, 256>::FFT(cmplx<float>*);
template void DJBFFT<float, 256>::InvFFT(cmplx<float>*);
template void DJBFFT<float, 2048>::FFT(cmplx<float>*);
template void DJBFFT<float, 2048>::InvFFT(cmplx<float>*);
template void DJBFFT<float, 4096>::FFT(cmplx<float>*);
template void DJBFFT<float, 4096>::InvFFT(cmplx<float>*);
// For double only the inverse transforms exist: complex at 8 and 16 points, and real at 16, 128
// and 256, the DJBFFT cases that RealInvFFT<double> calls.
template void DJBFFT<double, 8>::InvFFT(cmplx<double>*);
template void DJBFFT<double, 16>::InvFFT(cmplx<double>*);
template void DJBFFT<float, 1024>::FFT(float*);
template void DJBFFT<float, 1024>::InvFFT(float*);
template void DJBFFT<double, 16>::InvFFT(double*);
template void DJBFFT<double, 128>::InvFFT(double*);
template void DJBFFT<double, 256>::InvFFT(double*);
// The runtime-size passes: forward ones for float only, while fftc4_unpass_ and fftr4_unpass_
// exist for double too.
template void fftc4_pass_<float>(cmplx<float>*, const cmplx<float>*, unsigned);
template void fftc4_passbig_<float>(cmplx<float>*, const cmplx<float>*,
                                    unsigned);
template void fftc4_unpass_<float>(cmplx<float>*, const cmplx<float>*,
                                   unsigned);
template void fftc4_unpass_<double>(cmplx<double>*, const cmplx<double>*,
                                    unsigned);
template void fftc4_unpassbig_<float>(cmplx<float>*, const cmplx<float>*,
                                      unsigned);
template void fftr4_pass_<float>(float*, const cmplx<float>*, unsigned);
template void fftr4_passbig_<float>(float*, const cmplx<float>*, unsigned);
template void fftr4_unpass_<float>(float*, const cmplx<float>*, unsigned);
template void fftr4_unpass_<double>(double*, const cmplx<double>*, unsigned);
template void fftr4_unpassbig_<float>(float*, const cmplx<float>*, unsigned);

// FFT and RealFFT exist for float only, matching the float-only paths of djbfft-inl.h; the real
// inverse and UnpackReal exist for both types.
template bool FFT<float>(cmplx<float>*, unsigned, cmplx<float>*);
template bool RealFFT<float>(float*, unsigned);
template bool RealInvFFT<float>(float*, unsigned);
template bool RealInvFFT<double>(double*, unsigned);
template bool UnpackReal<float>(const float*, unsigned, cmplx<float>*);
template bool UnpackReal<double>(const double*, unsigned, cmplx<double>*);

}  // namespace djbfft
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
