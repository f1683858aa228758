/*
 * Builds small requests and parameter maps for module tests from parameter text. A request starts
 * with an empty utterance, words get their features parsed straight into the item, and a token can
 * be set over a word. Parse failures are expectations, so a test keeps running after reporting
 * them.
 */
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon_loader.h"

namespace speech {
namespace tavo {
namespace testing_util {

std::unique_ptr<TreeMap> ParamsFromText(const std::string& text) {
  std::unique_ptr<TreeMap> params(new TreeMap);
  EXPECT_TRUE(TreeMap::StringToTreeMap(text, params.get(), nullptr)) << text;
  return params;
}

std::unique_ptr<SynthesisOutput> NewRequest() {
  std::unique_ptr<SynthesisOutput> request(new SynthesisOutput);
  request->utterance_ = new LinguisticUtterance;
  return request;
}

LinguisticItem* AddWord(SynthesisOutput* request, const std::string& features) {
  LinguisticItem* word = request->utterance_->words().Append();
  EXPECT_TRUE(TreeMap::StringToTreeMap(features, word, nullptr)) << features;
  return word;
}

LinguisticItem* AddParentToken(SynthesisOutput* request, LinguisticItem* word,
                               const std::string& features) {
  LinguisticItem* token = request->utterance_->tokens().Append();
  EXPECT_TRUE(TreeMap::StringToTreeMap(features, token, nullptr)) << features;
  token->first_daughter(word);
  return token;
}

std::vector<std::string> WordStrings(const SynthesisOutput& request,
                                     const std::string& key) {
  std::vector<std::string> values;
  for (const LinguisticItem* word = request.utterance_->words().head();
       word != nullptr; word = word->next()) {
    const Val* value = typed_params::FindQuiet(*word, key, Val::STRING);
    // A word without the string feature gives "-", so an expected vector has exactly one entry per
    // word.
    values.push_back(value == nullptr ? "-" : *value->sval);
  }
  return values;
}

// bytes is declared before lexicon, so it is built first; the loaded lexicon reads from bytes'
// resource, so the two must live together.
CompressedCopy::CompressedCopy(const Lexicon& source)
    : bytes(CompressedBytes(source)),
      lexicon(LexiconLoader::Load(bytes.resource())) {
  EXPECT_NE(lexicon, nullptr);
  if (lexicon != nullptr) {
    EXPECT_EQ(lexicon->type_, Lexicon::kCompressedSpellingsMarisa);
  }
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
