// ResolveFinalSchwaFr: settles the French final-schwa archiphoneme. A
// pronunciation ending in schwa, archiphoneme symbol and stress marker
// (three one-character symbols) keeps the schwa in a word of one syllable
// or before a word beginning with a consonant, and loses it with the
// syllable boundary before it otherwise. Every word whose pronunciation is
// found gets it as "pron"; a last pass deletes every archiphoneme symbol
// still left in any "pron".

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_FINAL_SCHWA_FR_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_FINAL_SCHWA_FR_H_

#include <set>
#include <string>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ResolveFinalSchwaFr : public TextNormalizerModule {
 public:
  ResolveFinalSchwaFr(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads symbol, schwa, vowels and stress marker of
  // "phone_defs.archiphonemes"; false after an error on the first missing.
  // A combined voice lexicon also needs "language".
  bool Setup() override;
  // Always true.
  bool Run(SynthesisOutput* output) const override;

 private:
  // Whether schwa, symbol and stress marker stand at `at`, `at`+1, `at`+2.
  bool FinalSchwaAt(const std::string& pron, size_t at) const;
  // Whether `next`, the word after one ending in a final schwa, keeps it.
  bool KeepsSchwaBefore(const LinguisticItem* next) const;
  // The pronunciation with the final schwa settled.
  std::string Settle(const std::string& pron, const LinguisticItem* next) const;

  std::string symbol_;
  std::string schwa_;
  std::set<std::string> vowels_;
  std::string stress_;
  std::string qualifier_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_RESOLVE_FINAL_SCHWA_FR_H_
