// The plain-text tokenizer: one token dump per input.

#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_basic.h"

#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::TokenDump;

// Each test starts from the loaded text-normalisation parameters, which hold the replacement and
// escape entries that the dumps rely on.
class TokenizerBasicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_util::LoadTextNormParams(&params_);
    ASSERT_TRUE(tokenizer_.Setup(&params_));
  }
  // The dump of the tokens of `text`; `count` receives the result.
  std::string Tokens(const std::string& text, int* count = nullptr,
                     const std::string& language = "") {
    LinguisticUtterance utterance;
    const int made = tokenizer_.AppendTokensToUtt(&utterance, text, language);
    if (count != nullptr) *count = made;
    return TokenDump(utterance, false);
  }

  TreeMap params_;
  TokenizerBasic tokenizer_;
};

// Each expected dump has one line per token with its keys in alphabetical order. Blanks alone give
// nothing because there is no token to carry them, and "world" has no filler because nothing
// follows it.
TEST_F(TokenizerBasicTest, TokenDumps) {
  const struct {
    const char* name;
    std::string text;
    std::string dump;
  } cases[] = {
      {"empty", "", ""},
      {"only blanks", " \t ", ""},
      {"two words", "hello world",
       "end_char 5 ; name \"hello\" ; next_space true ; start_char 0 ; "
       "trailing_filler \" \" ; type \"WORD\" ; \n"
       "end_char 11 ; name \"world\" ; start_char 6 ; type \"WORD\" ; \n"},
      {"apostrophe inside", "don't",
       "end_char 5 ; name \"don't\" ; start_char 0 ; type \"WORD\" ; \n"},
      {"apostrophe first", "'tis",
       "end_char 1 ; name \"'\" ; start_char 0 ; type \"PUNCT\" ; \n"
       "end_char 4 ; name \"tis\" ; start_char 1 ; type \"WORD\" ; \n"},
      {"apostrophe and stop", "it's.",
       "end_char 4 ; name \"it's\" ; start_char 0 ; type \"WORD\" ; \n"
       "end_char 5 ; name \".\" ; start_char 4 ; type \"PUNCT\" ; \n"},
      {"dots", "...",
       "end_char 1 ; name \".\" ; start_char 0 ; type \"PUNCT\" ; \n"
       "end_char 2 ; name \".\" ; start_char 1 ; type \"PUNCT\" ; \n"
       "end_char 3 ; name \".\" ; start_char 2 ; type \"PUNCT\" ; \n"},
      {"letters then digits", "ab12",
       "end_char 2 ; name \"ab\" ; start_char 0 ; type \"WORD\" ; \n"
       "end_char 4 ; name \"12\" ; start_char 2 ; type \"NUM\" ; \n"},
      {"tabs and a line feed", "a \t b\n",
       "end_char 1 ; name \"a\" ; next_space true ; start_char 0 ; "
       "trailing_filler \" \t \" ; type \"WORD\" ; \n"
       "end_char 5 ; name \"b\" ; next_space true ; start_char 4 ; "
       "trailing_filler \"\n\" ; type \"WORD\" ; \n"},
      {"leading blanks", "  a",
       "end_char 3 ; name \"a\" ; start_char 2 ; type \"WORD\" ; \n"},
      {"two-character replacement", "\xC3\xA6on x",
       "end_char 4 ; name \"aeon\" ; next_space true ; start_char 0 ; "
       "trailing_filler \" \" ; type \"WORD\" ; \n"
       "end_char 6 ; name \"x\" ; start_char 5 ; type \"WORD\" ; \n"},
      {"escaped replacement", "a\xE2\x81\x8F",
       "end_char 1 ; name \"a\" ; start_char 0 ; type \"WORD\" ; \n"
       "end_char 2 ; name \";\" ; start_char 1 ; type \"PUNCT\" ; \n"},
      {"letters of the locale", "\xC3\xA9t\xC3\xA9",
       "end_char 3 ; name \"\xC3\xA9t\xC3\xA9\" ; start_char 0 ; "
       "type \"WORD\" ; \n"},
      {"control characters", "a\x01\x02",
       "end_char 1 ; name \"a\" ; start_char 0 ; type \"WORD\" ; \n"
       "end_char 3 ; name \"\x01\x02\" ; start_char 1 ; type \"OTHER\" ; \n"},
      // A broken sequence is one U+FFFD, a printable character.
      {"invalid UTF-8",
       "a\xFF"
       "b",
       "end_char 1 ; name \"a\" ; start_char 0 ; type \"WORD\" ; \n"
       "end_char 2 ; name \"\xEF\xBF\xBD\" ; start_char 1 ; "
       "type \"PUNCT\" ; \n"
       "end_char 3 ; name \"b\" ; start_char 2 ; type \"WORD\" ; \n"},
      // A NUL inside the text is a token without a type.
      {"NUL", std::string("a\0b", 3),
       "end_char 1 ; name \"a\" ; start_char 0 ; type \"WORD\" ; \n" +
           std::string("end_char 2 ; name \"\0\" ; start_char 1 ; type \"\" "
                       "; \n",
                       50) +
           "end_char 3 ; name \"b\" ; start_char 2 ; type \"WORD\" ; \n"},
  };
  // In "tabs and a line feed", b sits at 4 and the line feed at 5, so b spans 4 to 5 and takes the
  // line feed as filler at the end step. In "apostrophe first", no letter precedes the apostrophe,
  // so it stays PUNCT.
  for (const auto& c : cases) {
    EXPECT_EQ(Tokens(c.text), c.dump) << c.name;
  }
}

// Both tokens carry foreign_language, and the count equals the number of tokens made. A null
// utterance gives 0.
TEST_F(TokenizerBasicTest, CountsTokensAndTagsTheirLanguage) {
  int count = 0;
  EXPECT_EQ(Tokens("ab 1", &count, "fr"),
            "end_char 2 ; foreign_language \"fr\" ; name \"ab\" ; "
            "next_space true ; start_char 0 ; trailing_filler \" \" ; "
            "type \"WORD\" ; \n"
            "end_char 4 ; foreign_language \"fr\" ; name \"1\" ; "
            "start_char 3 ; type \"NUM\" ; \n");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tokenizer_.AppendTokensToUtt(nullptr, "a b", ""), 0);
}

// Three warnings are expected. "LOST" has no special character. "EMPTY" escapes to the empty
// string, so its entry is skipped. "zz" claims æ with characters other than the "ae" already kept
// from a key that sorts before it. 'q' therefore gets no replacement.
TEST_F(TokenizerBasicTest, ReplacementTableIsReadInKeyOrder) {
  // "æ" claimed again by a later key keeps "ae"; an empty replacement and a
  // sequence without a special character are skipped.
  testing_util::SetParams(
      "text_norm.tokenizer.utf8.zz.chars \"\xC3\xA6\" ; "
      "text_norm.tokenizer.utf8.EMPTY.chars \"q\" ; "
      "text_norm.escape.special_sequences { \"SEMI\" \"EMPTY\" \"LOST\" } ; "
      "text_norm.escape.special_chars { \";\" \"\" } ;",
      &params_);
  TokenizerBasic tokenizer;
  LogCapture capture;
  ASSERT_TRUE(tokenizer.Setup(&params_));
  EXPECT_EQ(capture.lines().size(), 3u);
  ASSERT_EQ(tokenizer.replacements().count(0xE6), 1u);
  EXPECT_EQ(tokenizer.replacements().at(0xE6).characters,
            (std::vector<std::string>{"a", "e"}));
  EXPECT_EQ(tokenizer.replacements().count('q'), 0u);
  EXPECT_EQ(tokenizer.replacements().size(), 2u);
}

// With a → "ba" and b → "ab", each a below depth 8 becomes a b at the same step plus an a one
// level deeper. A lone "a" thus becomes eight b's and an a, nine characters, inside the bounds
// checked.
TEST_F(TokenizerBasicTest, ReplacementsThatFeedEachOtherEnd) {
  testing_util::SetParams(
      "text_norm.tokenizer.utf8.ba.chars \"a\" ; "
      "text_norm.tokenizer.utf8.ab.chars \"b\" ;",
      &params_);
  TokenizerBasic tokenizer;
  ASSERT_TRUE(tokenizer.Setup(&params_));
  LinguisticUtterance utterance;
  EXPECT_EQ(tokenizer.AppendTokensToUtt(&utterance, "a", ""), 1);
  const std::string name = *(*utterance.tokens().head())["name"]->sval;
  EXPECT_GT(name.size(), 2u);
  EXPECT_LT(name.size(), 20u);
}

// Each line puts a value of the wrong kind under a key that Setup reads: a number for the
// encoding, a string for the table or the special-character list, a string for a table entry, and
// a number for "chars". Setup must fail and log exactly one line containing "is not a".
TEST_F(TokenizerBasicTest, WrongKindsFailSetup) {
  const char* const lines[] = {
      "text_norm.encoding 5 ;",
      "text_norm.tokenizer.utf8 \"x\" ;",
      "text_norm.escape.special_chars \";\" ;",
      "text_norm.tokenizer.utf8.ae \"x\" ;",
      "text_norm.tokenizer.utf8.ae.chars 3 ;",
  };
  for (const char* line : lines) {
    TreeMap params;
    testing_util::LoadTextNormParams(&params);
    testing_util::SetParams(line, &params);
    TokenizerBasic tokenizer;
    LogCapture capture;
    EXPECT_FALSE(tokenizer.Setup(&params)) << line;
    ASSERT_EQ(capture.lines().size(), 1u) << line;
    EXPECT_NE(capture.lines()[0].text.find("is not a"), std::string::npos);
  }
}

// An encoding the platform lacks warns once and falls back to the environment's default, and "a b"
// still gives two tokens.
TEST_F(TokenizerBasicTest, UnknownEncodingWarnsAndUsesTheDefault) {
  testing_util::SetParams("text_norm.encoding \"xx_NOWHERE.none\" ;", &params_);
  TokenizerBasic tokenizer;
  LogCapture capture;
  EXPECT_TRUE(tokenizer.Setup(&params_));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, Warn);
  LinguisticUtterance utterance;
  EXPECT_EQ(tokenizer.AppendTokensToUtt(&utterance, "a b", ""), 2);
}

// Each tokenizer classifies under its own encoding, also while others run
// under another one: no process-wide locale is switched.
TEST(TokenizerBasicLocaleTest, EncodingsArePerTokenizer) {
  // Even threads use "C.UTF-8" and odd ones "C". Each thread tokenises the same non-ASCII word 200
  // times and records its type, or "changed" if it ever differs. The test expects WORD under
  // "C.UTF-8" and OTHER under "C", where the code points are neither letters nor printable.
  const std::string text = "\xC3\xA9t\xC3\xA9";
  std::vector<std::thread> threads;
  std::vector<std::string> types(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &text, &types] {
      TreeMap params;
      params.set_val("text_norm", new Val(new TreeMap, true));
      params.add("text_norm")
          ->set_val("encoding",
                    new Val(std::string(t % 2 == 0 ? "C.UTF-8" : "C")));
      TokenizerBasic tokenizer;
      if (!tokenizer.Setup(&params)) return;
      for (int i = 0; i < 200; ++i) {
        LinguisticUtterance utterance;
        tokenizer.AppendTokensToUtt(&utterance, text, "");
        std::string type = *(*utterance.tokens().head())["type"]->sval;
        if (i == 0) {
          types[t] = type;
        } else if (type != types[t]) {
          types[t] = "changed";
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(types[t], t % 2 == 0 ? "WORD" : "OTHER") << t;
  }
}

// Because 7 is odd, i * 7 runs through every byte value. 200000 such bytes, mixing valid and
// broken UTF-8, must still yield at least one token.
TEST_F(TokenizerBasicTest, LongTextsAndEveryByte) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text.push_back(static_cast<char>(i * 7));
  LinguisticUtterance utterance;
  EXPECT_GT(tokenizer_.AppendTokensToUtt(&utterance, text, ""), 0);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
