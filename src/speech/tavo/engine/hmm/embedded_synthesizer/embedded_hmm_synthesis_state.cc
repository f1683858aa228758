#include "speech/tavo/engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

EmbeddedHmmSynthesisState::~EmbeddedHmmSynthesisState() {
  // The record goes before the base deletes the utterance HMM.
  buffered_data_.reset();
}

bool EmbeddedHmmSynthesisState::Initialize() {
  if (!CommonHmmSynthesisState::Initialize()) {
    TAVO_ERROR("Core HMM state initialization failed!");
    return false;
  }
  // Band aperiodicities in the harmonic vocoder need the voice's stream.
  if (!has_mixed_excitation_ &&
      synth_params_.excitation_type == kMireloMcepBandAp) {
    TAVO_ERROR("This voice has no band aperiodicities for excitation type %d",
               static_cast<int>(synth_params_.excitation_type));
    return false;
  }
  buffered_data_.reset(new BufferedSynthesisData);
  // A part that fails here fails the first frame call.
  vocoder_data_.Initialise(
      synth_params_, voice_,
      has_mixed_excitation_ && synth_params_.excitation_type != kPulses);
  return true;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
