/*
 * Implements the streaming voice's synthesis entry points for every encoding traits.
 * Whole-utterance synthesis and re-encoding are refused. InitializeBuffered passes a non-null
 * utterance to HmmSynthesizerImp, which builds a prepared state. GenerateBuffered checks that it
 * was given a prepared streaming state before GenerateBufferedFrames fills the caller's buffer.
 * The four explicit instantiations at the end match the extern declarations in the header.
 */
#include "speech/tavo/engine/hmm/embedded_synthesizer/encoded_hmm_voice.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/buffered_generation.h"
#include "speech/tavo/engine/hmm/embedded_synthesizer/hmm_synthesizer_imp.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

template <class Traits>
bool SpecializedHmmVoice<Traits>::SynthesizeWhole(
    const TreeMap& /*parameters*/, const SpeakerTransformsProto* /*transforms*/,
    SynthesisOutput* /*output*/) const {
  TAVO_ERROR("Only buffered synthesis is supported in this mode");
  return false;
}

template <class Traits>
bool SpecializedHmmVoice<Traits>::CompressFrom(const HmmVoice& /*source*/) {
  return false;
}

template <class Traits>
SynthesisState* SpecializedHmmVoice<Traits>::InitializeBuffered(
    const TreeMap& parameters, const SpeakerTransformsProto* transforms,
    LinguisticUtterance* utterance) const {
  // A null utterance is refused here, before the implementation would read its units.
  if (utterance == nullptr) {
    TAVO_ERROR("No utterance to synthesize");
    return nullptr;
  }
  // The implementation object is a temporary bound to this voice; the state it returns is owned by
  // the caller.
  return HmmSynthesizerImp<SpecializedHmmVoice>(this).InitializeBuffered(
      parameters, transforms, utterance);
}

template <class Traits>
unsigned int SpecializedHmmVoice<Traits>::GenerateBuffered(
    SynthesisOutput* /*output*/, short* buffer, unsigned int size,
    SynthesisState* state) const {
  // The dynamic_cast turns states of other kinds into null, so they are refused instead of being
  // misread.
  auto* streaming = dynamic_cast<EmbeddedHmmSynthesisState*>(state);
  // A null excitation buffer means the state did not finish InitializeBuffered. A null buffer with
  // size 0 is still accepted.
  if (streaming == nullptr || streaming->buffered_data_ == nullptr ||
      streaming->buffered_data_->excitation_ == nullptr ||
      (buffer == nullptr && size > 0)) {
    TAVO_ERROR("No prepared streaming state to synthesize from");
    // Marking the state failed stops a caller's loop; a null state has nothing to mark.
    if (state != nullptr) state->status = SynthesisState::kFailed;
    return 0;
  }
  return GenerateBufferedFrames(streaming, buffer, size);
}

template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;

}  // namespace embedded
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
