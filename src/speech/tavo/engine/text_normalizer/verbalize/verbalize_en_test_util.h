// The English verbalizer of the tests, on the test voice of
// verbalize_en_fixture.h and the number grammar written by the generator
// tool.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_fixture.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {

using verbalize_en_fixture::kChain;
using verbalize_en_fixture::kDefinitions;

// The literal word ids of the verbalizer, as the shared list holds them.
std::vector<std::string> VerbalizerWordIds();
// The lexicon of the tests: the two lists and the definitions' words.
std::unique_ptr<CombinedLexicon> EnglishLexicon();

// A word string without its stray spaces.
std::string Clean(const std::string& words);

// What an operation said about one token.
struct Spoken {
  std::string words;  // The token's words, joined with single spaces.
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// The number grammar written once per test program.
const std::string& NumberGrammarPath();
// The lexicon of the tests, made once.
const CombinedLexicon& SharedLexicon();
// A verbalizer on the definitions and `extra` parameter text (replacing
// earlier values), set up, with the grammar loaded; null after a test
// failure.
std::unique_ptr<VerbalizeEn> NewVerbalizer(const TreeMap* params);

class EnglishVerbalizerTest : public ::testing::Test {
 protected:
  // The verbalizer on the definitions alone, set up once per program.
  EnglishVerbalizerTest();

  // Sets up a verbalizer of this test on `extra` parameter text added to
  // the definitions (replacing earlier values) and loads the grammar.
  void Rebuild(const std::string& extra);

  // Runs the verbalizer over one classified token of class `semiotic_class`
  // whose parse is given as parameter text (no "parse" map at all when
  // `parse` is null), after a word token with the features `before` when
  // that is not empty. Fails the test when a word it made is missing from
  // the lexicon.
  Spoken Speak(const std::string& semiotic_class, const char* parse,
               const std::string& before = std::string());

  // The verbalizer the test speaks through: the shared one, or its own.
  VerbalizeEn* verbalizer_ = nullptr;

 private:
  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<VerbalizeEn> own_;
};

}  // namespace verbalize_en_test
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_TEST_UTIL_H_
