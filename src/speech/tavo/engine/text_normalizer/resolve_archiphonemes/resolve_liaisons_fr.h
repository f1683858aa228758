// ResolveLiaisonsFr: settles the French liaison archiphoneme. A
// pronunciation ending in a latent consonant followed by the archiphoneme
// symbol keeps the consonant before a word beginning with a vowel that is
// neither a pause nor a proper name, and loses it otherwise. Every word
// whose pronunciation is found gets it as "pron".

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_LIAISONS_FR_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_LIAISONS_FR_H_

#include <set>
#include <string>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ResolveLiaisonsFr : public TextNormalizerModule {
 public:
  ResolveLiaisonsFr(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads symbol, liaison phones and vowels of "phone_defs.archiphonemes";
  // false after an error on the first missing. A combined voice lexicon
  // also needs "language".
  bool Setup() override;
  // Always true.
  bool Run(SynthesisOutput* output) const override;

 private:
  // Whether the liaison is made before `next`.
  bool MakesLiaisonBefore(const LinguisticItem* next) const;

  std::string symbol_;
  std::set<std::string> liaisons_;
  std::set<std::string> vowels_;
  std::string qualifier_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_LIAISONS_FR_H_
