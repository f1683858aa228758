// The F0 contour of a whole utterance from its generated log-F0 trajectory,
// with prosody control: transplanted five-point F0 targets on controlled
// items, per-item F0 emphasis, and a blend of target and HMM contour.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_F0_GENERATOR_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_F0_GENERATOR_H_

#include <vector>

namespace speech {
namespace tavo {

class BitVector;
class LinguisticItem;
class LinguisticUtterance;
class TreeMap;

namespace hmm {

class MlParameterStream;
class UtteranceHmm;
struct SynthParams;

// The lowest F0 (Hz) treated as voiced.
constexpr float kMinF0 = 50.0f;

// Which prosody a unit item takes over ("morph" map "f0" and
// "duration"): 0 none, 1 F0, 2 duration, 3 both; a "sil" item never takes
// F0.
int GetProsodyControlType(const LinguisticItem& item);

// One F0 value in Hz per frame (0 unvoiced) into `f0` (n values) from the
// generated log-F0 `stream` (a row per frame with `all_rows`, else a row per
// voiced frame), inverse Box-Cox with `lambda`, then `multiply_f0` and
// `add_f0`. With `options` holding "copycat" true, voiced frames blend the
// HMM contour with the target contour of the items' transplanted F0 by the
// weights "f0_alpha_e" and "f0_alpha_m" (1 when absent); weights outside
// [0, 1] log an error and give the HMM contour.
void GenerateF0WithProsody(const SynthParams& params,
                           const LinguisticUtterance& utterance,
                           const UtteranceHmm& hmm,
                           const MlParameterStream& stream,
                           const BitVector& voicing, unsigned int n,
                           const TreeMap* options, bool all_rows, float lambda,
                           std::vector<float>* f0);

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_F0_GENERATOR_H_
