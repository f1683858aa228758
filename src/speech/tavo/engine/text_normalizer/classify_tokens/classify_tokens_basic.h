// ClassifyTokensBasic: gives every token of the request a token type:
// "WORD" (one usable lexicon entry, or covered by a markup word id), "HOM"
// (two or more usable entries), "EXL" (spellable but unknown), "PUNCT"
// (punctuation and phrase breaks) or "NAW" (a non-standard word). The
// request's own lexicon is asked first, the voice lexicon only when the
// request's yields nothing; an entry is usable when it has a pronunciation
// for the voice language.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TOKENS_BASIC_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TOKENS_BASIC_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/regexp.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ClassifyTokensBasic : public TextNormalizerModule {
 public:
  // Reads "language" for the case converter; a missing one is reported by
  // Setup.
  ClassifyTokensBasic(const TreeMap* params, const Lexicon* lexicon);

  // Needs "language"; compiles "text_norm.class_tokens.legal_word" (default
  // "[A-Za-z']+"). False, logged, when either fails.
  bool Setup() override;
  // Types every token; always true.
  bool Run(SynthesisOutput* output) const override;

  // The word ids of `spelling` in `lexicon` that have a pronunciation for
  // `language`, in the lexicon's order.
  static std::vector<std::string> UsableWordIds(const Lexicon& lexicon,
                                                const std::string& spelling,
                                                const std::string& language);

 private:
  // Types one token without a markup word id.
  void Classify(const SynthesisOutput& output, LinguisticItem* token) const;

  std::string language_;
  Utf8CaseConverter case_converter_;
  Regexp legal_word_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_TOKENS_CLASSIFY_TOKENS_BASIC_H_
