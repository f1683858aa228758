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
  buffered_data_.reset(new BufferedSynthesisData);
  vocoder_data_.Initialise(synth_params_, voice_);
  return true;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
