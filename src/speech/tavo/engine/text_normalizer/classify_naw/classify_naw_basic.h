// ClassifyNAWBasic: gives every non-standard word ("NAW" token) that the
// markup has not classified a semiotic class by three fixed rules: numbers
// separated by "/" form a date of two or three tokens, a number followed by
// letters is a measure, and anything else is "misc" (read as it stands).

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_BASIC_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_BASIC_H_

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ClassifyNAWBasic : public TextNormalizerModule {
 public:
  ClassifyNAWBasic(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Labels the non-standard words. False only for a markup-classified token
  // without "span" (the tokens before it stay labelled). Tokens without
  // "type" (pauses) are passed over.
  bool Run(SynthesisOutput* output) const override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_BASIC_H_
