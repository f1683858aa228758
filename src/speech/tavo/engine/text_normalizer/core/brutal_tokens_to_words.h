// BrutalTokensToWords: skips classification and verbalization; every named
// token of the request becomes one word spelled like it, and the words are
// framed by the silence word "sil" (unless the first or last real token is
// already "sil").

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_BRUTAL_TOKENS_TO_WORDS_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_BRUTAL_TOKENS_TO_WORDS_H_

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class BrutalTokensToWords : public TextNormalizerModule {
 public:
  BrutalTokensToWords(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Appends the words to the word stream, after any words already there.
  // A token without a string "name" gives no word. Always true.
  bool Run(SynthesisOutput* output) const override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_BRUTAL_TOKENS_TO_WORDS_H_
