// The speaking-rate and pitch factors a request attaches to its tokens
// ("voicemod" maps with "dur" and "f0"), applied to an utterance HMM before
// its trajectories are generated: state durations rescaled per model, and
// the static log-F0 means of voiced frames shifted by ln(factor).
#ifndef SPEECH_TAVO_ENGINE_HMM_VOICE_MODIFICATION_HMM_VOICE_MODIFICATION_H_
#define SPEECH_TAVO_ENGINE_HMM_VOICE_MODIFICATION_HMM_VOICE_MODIFICATION_H_

#include <vector>

#include "speech/tavo/engine/hmm/pdf_pools/one_dim_pdf.h"

namespace speech {
namespace tavo {

class BitVector;
class LinguisticUtterance;

namespace hmm {

class MlParameterStream;
struct SynthParams;
class UtteranceHmm;

class HmmVoiceModification {
 public:
  // Nothing is owned; all three outlive this object. Model i belongs to
  // unit item i of the utterance, its token four parent links above.
  HmmVoiceModification(const LinguisticUtterance* utterance,
                       SynthParams* params, UtteranceHmm* hmm)
      : utterance_(utterance), params_(params), hmm_(hmm) {}

  // False, after an error line, when the utterance HMM is missing or empty
  // or its model count differs from the number of unit items. Otherwise
  // notes whether any token carries "voicemod" and returns true.
  bool Init();

  // Rescales each model whose token asks for a "dur" factor other than 1
  // and recounts the utterance's total frames. Nothing without "voicemod".
  void ModifyDurations();

  // Adds ln("f0" factor) to the static log-F0 mean of every voiced frame
  // (bit set in `voicing`, one per frame in model and state order), clamped
  // to about 50 ... 400 Hz. Row v of the stream's means, or vector v of
  // `lf0`, belongs to the v-th voiced frame. True without change when no
  // token carries "voicemod"; false, after an error line, when one does
  // and there is nothing to modify.
  bool ModifyF0(const BitVector& voicing, MlParameterStream* lf0) const;
  bool ModifyF0(const BitVector& voicing,
                std::vector<std::vector<OneDimPdf>>* lf0) const;

  bool active() const { return active_; }

  static constexpr float kMinFactor = 0.1f;
  static constexpr float kMaxFactor = 10.0f;
  static constexpr float kMinLogF0 = 3.91202f;
  static constexpr float kMaxLogF0 = 5.99146f;

 private:
  // Calls `shift(v, s)` for every voiced row v whose model's ln factor s is
  // not 0; false when the voicing runs out before the models do.
  template <class Shift>
  bool ForEachShiftedRow(const BitVector& voicing, Shift shift) const;

  const LinguisticUtterance* const utterance_;
  SynthParams* const params_;
  UtteranceHmm* const hmm_;
  bool active_ = false;
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_VOICE_MODIFICATION_HMM_VOICE_MODIFICATION_H_
