/*
 * Implements the output's destructor: each owned pointer is deleted and nulled in turn, and the
 * request lexicon member is destroyed after the body runs.
 */
#include "speech/tavo/engine/synthesizer/synthesis_output.h"

namespace speech {
namespace tavo {

SynthesisOutput::~SynthesisOutput() {
  delete wave_;
  wave_ = nullptr;
  delete first_track_;
  first_track_ = nullptr;
  delete second_track_;
  second_track_ = nullptr;
  delete utterance_;
  utterance_ = nullptr;
  delete transform_;
  transform_ = nullptr;
}

}  // namespace tavo
}  // namespace speech
