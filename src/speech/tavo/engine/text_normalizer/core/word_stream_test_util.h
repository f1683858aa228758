// Test helpers of the word-stream modules: parameter maps and word features
// written as parameter text, requests built word by word, and a compressed
// copy of a combined lexicon.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_WORD_STREAM_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_WORD_STREAM_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_test_util.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"

namespace speech {
namespace tavo {
namespace testing_util {

// A map from parameter text ("a.b { \"x\" } ; c \"y\" ;"); fails the test
// when the text does not parse.
std::unique_ptr<TreeMap> ParamsFromText(const std::string& text);

// A request with an empty utterance; words are appended with AddWord.
std::unique_ptr<SynthesisOutput> NewRequest();
// Appends a word whose features are given as parameter text
// ("name \"HOM\" ; homographs { \"a\" \"b\" } ;").
LinguisticItem* AddWord(SynthesisOutput* request, const std::string& features);
// Appends a token with the given features and makes `word` its only
// daughter.
LinguisticItem* AddParentToken(SynthesisOutput* request, LinguisticItem* word,
                               const std::string& features);

// The string feature `key` of every word, "-" where a word has none.
std::vector<std::string> WordStrings(const SynthesisOutput& request,
                                     const std::string& key);

// A compressed lexicon with the content of a combined one, with the bytes
// it reads.
struct CompressedCopy {
  explicit CompressedCopy(const Lexicon& source);
  MappedBytes bytes;
  std::unique_ptr<Lexicon> lexicon;
};

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_WORD_STREAM_TEST_UTIL_H_
