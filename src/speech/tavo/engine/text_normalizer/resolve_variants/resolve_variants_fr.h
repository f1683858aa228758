// ResolveVariantsFr: gives every word of a French request without a
// "variant" one. A word with several pronunciations gets the variant that
// fits the next word (liaison, muting or a determiner reading, named by the
// voice lexicon's variant ids); every other word gets "0". The next word
// decides by whether it exists and is not a pause, whether it is a proper
// name, and whether its word id begins with a lower-case consonant letter.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_FR_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_FR_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ResolveVariantsFr : public TextNormalizerModule {
 public:
  ResolveVariantsFr(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // False, after an error, when the voice lexicon is combined and the
  // parameter "language" that qualifies its variant ids is missing.
  bool Setup() override;
  // Walks the words from the first to the last. Always true.
  bool Run(SynthesisOutput* output) const override;

 private:
  // The bare variant ids of the word, in ascending order of the stored ids.
  std::vector<std::string> BareIds(const std::string& word_id) const;

  // "language" and "." for a combined voice lexicon, else "".
  std::string qualifier_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_FR_H_
