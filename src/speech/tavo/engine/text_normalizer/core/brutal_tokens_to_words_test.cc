// BrutalTokensToWords over hand-made token streams.

#include "speech/tavo/engine/text_normalizer/core/brutal_tokens_to_words.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

// The word names after a run over tokens named `names` (null: a token
// without "name").
std::vector<std::string> WordsOf(const std::vector<const char*>& names) {
  // The test code creates the utterance with new, while the utterance the module fills is read
  // back from the same output.
  SynthesisOutput output;
  output.utterance_ = new LinguisticUtterance;
  for (const char* name : names) {
    LinguisticItem* token = output.utterance_->tokens().Append();
    // A null entry leaves the token without "name", which the module must skip without adding a
    // word.
    if (name != nullptr) token->set("name", name);
  }
  BrutalTokensToWords module(nullptr, nullptr);
  EXPECT_TRUE(module.Run(&output));
  std::vector<std::string> words;
  for (LinguisticItem* word = output.utterance_->words().head();
       word != nullptr; word = word->next()) {
    // The module writes the same string to "spelling" and "name".
    EXPECT_EQ(*(*word)["spelling"]->sval, *(*word)["name"]->sval);
    words.push_back(*(*word)["name"]->sval);
  }
  return words;
}

// A framed stream starts and ends with empty-named tokens. In {"", "sil", "world", ""}, the token
// after the head is "sil", so no leading "sil" is added, and the loop copies that "sil" itself.
// The token before the tail is "world", so a trailing "sil" follows. For {"sil"}, head and tail
// have no neighbours, so both frame checks read "" and the result is three "sil".
TEST(BrutalTokensToWordsTest, Words) {
  const struct {
    std::vector<const char*> tokens;
    std::vector<std::string> words;
  } cases[] = {
      {{"", "hello", "world", ""}, {"sil", "hello", "world", "sil"}},
      {{"", "sil", "world", ""}, {"sil", "world", "sil"}},
      {{"", "hello", "sil", ""}, {"sil", "hello", "sil"}},
      {{"", ""}, {"sil", "sil"}},
      {{"", "a", "", "b", ""}, {"sil", "a", "b", "sil"}},
      {{"", "a", nullptr, ""}, {"sil", "a", "sil"}},
      // Streams the markup tokenizer never makes: no frame.
      {{}, {}},
      {{"x"}, {"sil", "x", "sil"}},
      {{"sil"}, {"sil", "sil", "sil"}},
  };
  for (const auto& c : cases) {
    // The cases are identified by their token count, because the token lists may hold nulls.
    EXPECT_EQ(WordsOf(c.tokens), c.words)
        << ::testing::PrintToString(c.tokens.size());
  }
}

// The word already in the stream stays first. The two empty frame tokens give no words of their
// own, only the two framing "sil" words.
TEST(BrutalTokensToWordsTest, KeepsEarlierWordsInFront) {
  SynthesisOutput output;
  output.utterance_ = new LinguisticUtterance;
  output.utterance_->words().Append()->set("name", "before");
  output.utterance_->tokens().Append()->set("name", "");
  output.utterance_->tokens().Append()->set("name", "");
  BrutalTokensToWords module(nullptr, nullptr);
  EXPECT_TRUE(module.Run(&output));
  EXPECT_EQ(output.utterance_->words().ToString(),
            "name \"before\" ; \nname \"sil\" ; spelling \"sil\" ; \n"
            "name \"sil\" ; spelling \"sil\" ; \n");
}

// Run checks utterance_ before touching any stream, so a default output must give true without
// crashing.
TEST(BrutalTokensToWordsTest, NoUtteranceIsNoWork) {
  SynthesisOutput output;
  BrutalTokensToWords module(nullptr, nullptr);
  EXPECT_TRUE(module.Run(&output));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
