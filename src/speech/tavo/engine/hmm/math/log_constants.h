// Constants of the HMM model's log-domain arithmetic.
#ifndef SPEECH_TAVO_ENGINE_HMM_MATH_LOG_CONSTANTS_H_
#define SPEECH_TAVO_ENGINE_HMM_MATH_LOG_CONSTANTS_H_

namespace speech {
namespace tavo {
namespace hmm {
namespace math {

// ln(1e-10): the double nearest to -10 ln 10. Computing -10 * ln 10 in
// doubles lands one unit in the last place lower, so the value is spelt out.
static const double kMinLogExp = -23.025850929940457;

}  // namespace math
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_MATH_LOG_CONSTANTS_H_
