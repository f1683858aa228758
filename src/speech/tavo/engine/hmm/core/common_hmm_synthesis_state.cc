/*
 * Builds the HMM synthesis state that both synthesizers share. The constructor reads the options
 * and only records the result. Initialize must be called afterwards: it allocates the utterance
 * HMM, which the destructor frees, and maps the voice type to the F0-unit and excitation flags. It
 * reports a failed options read only after those flags are set.
 */
#include "speech/tavo/engine/hmm/core/common_hmm_synthesis_state.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/core/model.h"

namespace speech {
namespace tavo {
namespace hmm {

CommonHmmSynthesisState::CommonHmmSynthesisState(
    const HmmVoice& voice, const TreeMap& params,
    const LinguisticUtterance* utterance)
    : voice_(voice), params_(params), utterance_(utterance) {
  status = kNew;
  // A failed read is kept here and turned into a false from Initialize, since a constructor cannot
  // return one.
  options_read_ = synth_params_.ReadFrom(voice, params);
}

CommonHmmSynthesisState::~CommonHmmSynthesisState() { delete utterance_hmm_; }

bool CommonHmmSynthesisState::Initialize() {
  // Guarded so that a second Initialize keeps the existing HMM instead of allocating another over
  // it.
  if (utterance_hmm_ == nullptr) utterance_hmm_ = new UtteranceHmm;
  const uint32_t type = voice_.voice_type();
  f0_in_hertz_ = type == 0 || type == 2 || type == 3 || type == 5 ||
                 type == 8 || type == 9 || type == 10;
  if (type >= 5 && type <= 9) {
    voice_excitation_ = kApServer;
  } else if (type == 10) {
    voice_excitation_ = kApEmbedded;
  } else if (type == 0) {
    voice_excitation_ = kPulses;
  } else {
    voice_excitation_ = kInvalidExcitation;
  }
  if (type == 0) {
    has_mixed_excitation_ = false;
    // Type 0 refuses any of the three mixed kinds if the options request one.
    const ExcitationType requested = synth_params_.excitation_type;
    if (requested == kApServer || requested == kApEmbedded ||
        requested == kApEmbeddedPulses) {
      TAVO_ERROR(
          "This voice does not support any type of mixed excitation: "
          "voice(%d), excitation_voice(%d)",
          static_cast<int>(type), static_cast<int>(voice_excitation_));
      return false;
    }
  } else if (voice_excitation_ == kInvalidExcitation) {
    TAVO_ERROR("Unknown mixed excitation type defined in voice");
    return false;
  } else {
    has_mixed_excitation_ = true;
  }
  f0_gtd_ = type == 8;
  if (!options_read_) {
    TAVO_ERROR("The voice's synthesis options could not be read");
    return false;
  }
  status = kNew;
  return true;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech
