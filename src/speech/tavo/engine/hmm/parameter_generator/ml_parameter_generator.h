// Maximum-likelihood parameter generation over a whole utterance: solves
// the banded normal equations W'U^-1 W c = W'U^-1 mu of every static
// dimension, then optionally moves the trajectory towards the voice's
// global variance.
#ifndef SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_GENERATOR_H_
#define SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_GENERATOR_H_

namespace speech {
namespace tavo {

class BitVector;

namespace hmm {

class MlParameterStream;

class MlParameterGenerator {
 public:
  // Fills the stream's output from its means and precisions. With `use_gv`
  // and a GV model, every dimension (but dimension 0 unless `gv_on_first`)
  // is variance-scaled and refined towards the GV, and the frames that
  // `mask` marks (all without a mask) take the result blended with the GV
  // weight. False, after an error line, for input that is not finite, a
  // negative precision, a band width below 1, or normal equations that are
  // not positive definite; dimensions already generated stay.
  bool Run(MlParameterStream* stream, bool use_gv, bool gv_on_first,
           const BitVector* mask) const;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_PARAMETER_GENERATOR_ML_PARAMETER_GENERATOR_H_
