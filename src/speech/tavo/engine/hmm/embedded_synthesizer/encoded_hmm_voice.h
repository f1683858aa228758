// The HMM voice of the streaming synthesizer ("embedded_hmm"), one class per
// encoding traits. Reading, writing and comparison come from the shared
// base; whole-utterance synthesis and re-encoding are refused.
#ifndef SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
#define SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_

#include "speech/tavo/engine/hmm/synthesizer_common/abstract_voice_factory.h"
#include "speech/tavo/engine/hmm/synthesizer_common/encoded_hmm_voice_base.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace embedded {

template <class Traits>
class SpecializedHmmVoice : public SpecializedHmmVoiceBase<Traits> {
 public:
  SpecializedHmmVoice() = default;

  // Logs "Only buffered synthesis is supported in this mode"; false.
  bool SynthesizeWhole(const TreeMap& parameters,
                       const SpeakerTransformsProto* transforms,
                       SynthesisOutput* output) const override;
  // Streaming voices are not made by re-encoding: false, nothing changed.
  bool CompressFrom(const HmmVoice& source) override;
  // A new streaming state for `utterance`, its frames prepared, or null
  // after an error line.
  SynthesisState* InitializeBuffered(
      const TreeMap& parameters, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance) const override;
  // The next samples of a state this voice prepared; 0 with status 2 for a
  // state of another kind.
  unsigned int GenerateBuffered(SynthesisOutput* output, short* buffer,
                                unsigned int size,
                                SynthesisState* state) const override;
};

extern template class SpecializedHmmVoice<StandardHmmVoiceTraits>;
extern template class SpecializedHmmVoice<BinaryHmmVoiceTraits>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint8_t>>;
extern template class SpecializedHmmVoice<QuantizedHmmVoiceTraits<uint16_t>>;

}  // namespace embedded

// The factory of this family (instantiated in embedded_hmm_synthesizer.cc).
extern template class AbstractVoiceFactory<embedded::SpecializedHmmVoice>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_EMBEDDED_SYNTHESIZER_SPECIALIZED_HMM_VOICE_H_
