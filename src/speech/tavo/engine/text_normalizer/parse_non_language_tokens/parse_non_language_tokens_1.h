// ParseNonLanguageTokens1: derives the "parse" values of every classified
// non-standard word from its text by a fixed rule per semiotic class
// (numbers, dates of up to three tokens, measures, times), marks the token
// "read" and the further tokens of a date "skip".

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ParseNonLanguageTokens1 : public TextNormalizerModule {
 public:
  ParseNonLanguageTokens1(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Parses the "NAW" tokens; always true. Tokens without "type" are passed
  // over; a date without "span" counts as one token.
  bool Run(SynthesisOutput* output) const override;

 private:
  // Parses a date starting at `token`; returns the last token it consumed.
  LinguisticItem* ParseDate(LinguisticItem* token) const;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NON_LANGUAGE_TOKENS_1_H_
