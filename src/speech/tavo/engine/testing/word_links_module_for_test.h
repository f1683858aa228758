// A text-normaliser module for tests, registered as "WordLinksForTest" by
// RegisterWordLinksModuleForTest. Run after BrutalTokensToWords, it does
// what the engine's later modules will do for the words of plain text: a
// word without a pronunciation variant gets "default" (in a combined
// lexicon the pronunciation "<language>.default"), and a word without a
// parent becomes a daughter of the next token of the same name (the framing
// silences: of the first and last token), so that text reaches a
// synthesizer and its timing info while those modules are not built.

#ifndef SPEECH_TAVO_ENGINE_TESTING_WORD_LINKS_MODULE_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_TESTING_WORD_LINKS_MODULE_FOR_TEST_H_

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {
namespace testing_util {

// The name the module is registered under.
extern const char kWordLinksModuleForTestName[];

// Enters the module into the text normaliser's module registry.
void RegisterWordLinksModuleForTest();

class WordLinksModuleForTest : public TextNormalizerModule {
 public:
  WordLinksModuleForTest(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}
  // Always true.
  bool Run(SynthesisOutput* output) const override;
};

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TESTING_WORD_LINKS_MODULE_FOR_TEST_H_
