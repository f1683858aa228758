// Pronunciation-variant resolution: every word of a request gets the word
// feature "variant", the id of the pronunciation the linguistic builder
// takes from the lexicon. Words that already carry one keep it.
//
// ResolveVariantsBasic gives a function word with two pronunciations its
// reduced one ("1") unless a word list of the voice parameters keeps it
// full ("0") where it stands: before a vowel, next to a phrase edge, or
// always. Every other word gets "0". ResolveVariantsDefault gives "0" to
// every word without a variant.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_BASIC_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_BASIC_H_

#include <set>
#include <string>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ResolveVariantsBasic : public TextNormalizerModule {
 public:
  ResolveVariantsBasic(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads the vowels ("phone_defs.vowel") and the four word lists; false
  // after one error on the first that is missing.
  bool Setup() override;
  // Walks the words from the last to the first. Always true.
  bool Run(SynthesisOutput* output) const override;

 private:
  // Whether the first phone of `pron`, without a stress digit, is a vowel.
  bool BeginsWithVowel(const std::string& pron) const;

  std::set<std::string> vowels_;
  std::set<std::string> reduce_except_init_final_;
  std::set<std::string> reduce_except_next_vowel_;
  std::set<std::string> reduce_never_;
  std::set<std::string> function_words_;
};

class ResolveVariantsDefault : public TextNormalizerModule {
 public:
  ResolveVariantsDefault(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Gives "0" to every word without "variant". Always true.
  bool Run(SynthesisOutput* output) const override;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_VARIANTS_RESOLVE_VARIANTS_BASIC_H_
