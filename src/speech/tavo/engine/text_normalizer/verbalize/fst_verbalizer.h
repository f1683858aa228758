// FstVerbalizer: a verbalizer with a number-name grammar, loaded from the
// file the voice project names under "TextNormNumberGrammar". A language
// verbalizer derives from it, gives the per-class operations and says in
// CheckGrammars which rules it needs.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_VERBALIZER_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_VERBALIZER_H_

#include <memory>

#include "speech/tavo/engine/text_normalizer/verbalize/fst_grammar.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_controller.h"

namespace speech {
namespace tavo {

class FstVerbalizer : public VerbalizeController {
 public:
  FstVerbalizer(const TreeMap* params, const Lexicon* lexicon);
  ~FstVerbalizer() override;

  // Loads the number grammar (byte input and output) through the project,
  // then returns CheckGrammars(). The second factory is not used.
  bool LoadSpecializedData(
      const ProjectFile* project, const FileResourceFactoryBase* factory,
      const FileResourceFactoryBase* second_factory) override;

  // True when the grammar holds every rule the language needs; logs the
  // first one missing.
  virtual bool CheckGrammars() const = 0;

 protected:
  std::unique_ptr<FstGrammar> grammar_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_FST_VERBALIZER_H_
