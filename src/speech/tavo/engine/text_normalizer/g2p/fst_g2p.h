// FstG2P: pronounces the words no lexicon knows. Earlier modules leave them
// in the word stream under the word id "EXL"; each gets a pronunciation
// predicted by the voice's G2P FST, legalized, syllabified and stressed, an
// entry under a fresh word id in the request lexicon, and that id.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_G2P_FST_G2P_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_G2P_FST_G2P_H_

#include <memory>
#include <string>

#include "speech/tavo/engine/phonology/g2p_fst/g2p_fst_decoder.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/phonotactics/phonotactics.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class LinguisticItem;

class FstG2P : public TextNormalizerModule {
 public:
  FstG2P(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}
  ~FstG2P() override;

  // Loads the G2P FST named "G2pFstFile" in the project.
  bool LoadSpecializedData(
      const ProjectFile* project, const FileResourceFactoryBase* factory,
      const FileResourceFactoryBase* second_factory) override;
  // Reads the phonotactic rules; also needs "language".
  bool Setup() override;
  // Processes every "EXL" word; stops at the first that fails.
  bool Run(SynthesisOutput* output) const override;
  // Gives one word its id and, when new, its request-lexicon entry.
  bool AddEXLWord(LinguisticItem* word, CombinedLexicon* request_lexicon) const;

 private:
  std::unique_ptr<G2pFstDecoder> decoder_;
  Phonotactics phonotactic_rules_;
  std::string syllable_separator_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_G2P_FST_G2P_H_
