// What the HMM voices of both synthesizers share for one encoding: the tree
// registry and the density container of the traits, reading and writing the
// whole voice file, comparison and the cepstral order. The whole-utterance
// and the streaming voice classes derive from it and add synthesis.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SPECIALIZED_HMM_VOICE_BASE_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SPECIALIZED_HMM_VOICE_BASE_H_

#include <memory>

#include "speech/tavo/engine/hmm/core/hmm_voice.h"
#include "speech/tavo/engine/hmm/synthesizer_common/hmm_voice_traits.h"

namespace speech {
namespace tavo {
namespace hmm {

template <class Traits>
class SpecializedHmmVoiceBase : public HmmVoice {
 public:
  typedef typename Traits::TreeRegistry TreeRegistry;
  typedef typename Traits::Pools Pools;

  SpecializedHmmVoiceBase()
      : HmmVoice(Traits::kCompressionType),
        tree_registry_(new TreeRegistry),
        pdf_pools_(new Pools) {}

  // Reads the voice from the "<BRASK-HMM-VOICE>" line on (the voice-info
  // line has been read). The header values, and whether the windows can
  // drive the pools, are checked after the whole file was read. False after
  // an error line; the voice is then partly filled and must be discarded.
  bool Load(FileResource* file, const TreeMap* parameters) override;
  // Writes the whole file, voice-info line first; false at the first failed
  // write.
  bool Save(FileResource* file) const override;
  // `other` must be a voice of the same traits. Trees are not compared.
  bool IsEquivalent(const HmmVoice& other, float tolerance) const override;
  // The cepstral dimension minus one.
  int GetCepstralOrder() const override;
  // Buffered generation is not built yet for either family: each logs an
  // error and fails.
  SynthesisState* InitializeBuffered(
      const TreeMap& parameters, const SpeakerTransformsProto* transforms,
      LinguisticUtterance* utterance) const override;
  unsigned int GenerateBuffered(SynthesisOutput* output, short* buffer,
                                unsigned int size,
                                SynthesisState* state) const override;

  const TreeRegistry& tree_registry() const { return *tree_registry_; }
  const Pools& pdf_pools() const { return *pdf_pools_; }

 protected:
  // Whether every non-duration stream has windows whose count its
  // densities fit; logs the first mismatch.
  bool WindowsFitPools() const;

  // Declared in this order so that the pools go first.
  std::unique_ptr<TreeRegistry> tree_registry_;
  std::unique_ptr<Pools> pdf_pools_;
};

extern template class SpecializedHmmVoiceBase<StandardHmmVoiceTraits>;
extern template class SpecializedHmmVoiceBase<BinaryHmmVoiceTraits>;
extern template class SpecializedHmmVoiceBase<QuantizedHmmVoiceTraits<uint8_t>>;
extern template class SpecializedHmmVoiceBase<
    QuantizedHmmVoiceTraits<uint16_t>>;

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_SPECIALIZED_HMM_VOICE_BASE_H_
