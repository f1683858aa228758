// What both parameter generators check of a stream's set-up: the window set
// and the GV model it is given.
#ifndef SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_STREAM_CHECKS_H_
#define SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_STREAM_CHECKS_H_

namespace speech {
namespace tavo {
namespace hmm {

struct DynamicWindow;
namespace gv {
struct Model;
}  // namespace gv

// True when the window set is usable: W >= 1, bounds and coefficients for
// every window, each window's bounds around 0 and its coefficient count
// matching them.
bool WindowsAreConsistent(const DynamicWindow& windows);

// True when `gv` (may be null) has targets for `static_dim` dimensions;
// false after an error line.
bool GvModelFits(const gv::Model* gv, int static_dim);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_STREAM_CHECKS_H_
