// The markup tokenizer: text, words, typed values, voice modification and
// alternatives, one token dump per sentence.

#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "google/protobuf/text_format.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_test_util.h"

namespace speech {
namespace tavo {
namespace {

using testing_util::TokenDump;

// A text that does not parse is reported as a test failure naming the text, and the partly filled
// sentence is still returned.
markup::Sentence ParseSentence(const std::string& text) {
  markup::Sentence sentence;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &sentence))
      << text;
  return sentence;
}

class TokenizerSorviTest : public ::testing::Test {
 protected:
  // Each test starts with the text-norm params and a tokenizer set up from them. Tests needing
  // other params change params_ and set up a fresh tokenizer.
  void SetUp() override {
    testing_util::LoadTextNormParams(&params_);
    ASSERT_TRUE(tokenizer_.Setup(&params_));
  }
  // The utterance of the sentence in text form, or null.
  std::unique_ptr<LinguisticUtterance> Tokenize(const std::string& text) {
    // Takes ownership of the utterance that TextStringToTokens releases; a failed sentence gives a
    // null pointer.
    return std::unique_ptr<LinguisticUtterance>(
        tokenizer_.TextStringToTokens(ParseSentence(text)));
  }

  TreeMap params_;
  TokenizerSorvi tokenizer_;
};

// The dump line of the phrase-break token from AddPhraseToUtt. Like every expected dump here, it
// lists the fields in alphabetical order.
const char kFrame[] = "name \"\" ; phrase_break true ; type \"PUNCT\" ; \n";

TEST_F(TokenizerSorviTest, TokenDumps) {
  // Each case gives a sentence, its tokens dumped without the two frame lines, and all logged
  // error text joined together.
  const struct {
    const char* sentence;
    const char* dump;  // Without the frame.
    const char* errors;
  } cases[] = {
      {"say { text: \"hi\" }",
       "end_char 2 ; name \"hi\" ; start_char 0 ; type \"WORD\" ; \n", ""},
      {"say { text: \"a\" foreign_language: \"fr\" }",
       "end_char 1 ; foreign_language \"fr\" ; name \"a\" ; start_char 0 ; "
       "type \"WORD\" ; \n",
       ""},
      {"say { text: \"a\" cardinal: 5 }",
       "end_char 1 ; name \"a\" ; start_char 0 ; type \"WORD\" ; \n", ""},
      {"say { words: \"a  b c\" }",
       "name \"a\" ; span 3 ; wordid \"a\" ; \n"
       "name \"b\" ; span 3 ; wordid \"b\" ; \n"
       "name \"c\" ; span 3 ; wordid \"c\" ; \n",
       ""},
      {"say { words: \"   \" }", "", ""},
      {"say { wordsequence { word { id: \"lead\" variant: \"v2\" } "
       "word { id: \"on\" } } }",
       "name \"lead\" ; span 1 ; variant \"v2\" ; wordid \"lead\" ; \n"
       "name \"on\" ; span 1 ; wordid \"on\" ; \n",
       ""},
      {"say { cardinal: 42 }",
       "name \"EMPTY\" ; no_tokens true ; parse.number 42 ; "
       "semiotic_class \"cardinal\" ; semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       ""},
      {"say { ordinal: 3 digit: \"12\" }",
       "name \"EMPTY\" ; no_tokens true ; parse.number 3 ; "
       "semiotic_class \"ordinal\" ; semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       ""},
      {"say { money { minor { number: 5 } } }",
       "name \"EMPTY\" ; no_tokens true ; parse.currency \"\" ; "
       "parse.minor.number 5 ; parse.minor.zeros 0 ; parse.style \"\" ; "
       "semiotic_class \"money\" ; semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       "Money protobuf missing currency value"},
      {"say { telephone { part { number: 555 } part { number: 1234 zeros: 1 "
       "} } }",
       "name \"EMPTY\" ; no_tokens true ; parse.part.0.number 555 ; "
       "parse.part.0.zeros 0 ; parse.part.1.number 1234 ; "
       "parse.part.1.zeros 1 ; parse.part0 \"555\" ; parse.part1 \"1234\" ; "
       "parse.style \"\" ; parse.use_plus true ; "
       "semiotic_class \"telephone\" ; semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       ""},
      {"say { time { hours: 7 } }",
       "name \"EMPTY\" ; no_tokens true ; parse.hours 7 ; "
       "parse.style \"\" ; parse.zone \"\" ; semiotic_class \"time\" ; "
       "semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       ""},
      {"say { time { } }",
       "name \"EMPTY\" ; no_tokens true ; parse.hours 0 ; "
       "parse.style \"\" ; parse.zone \"\" ; semiotic_class \"time\" ; "
       "semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       "Time protobuf missing 'hours' value"},
      {"say { date { text: \"March 3, 2010\" } }",
       "end_char 5 ; name \"March\" ; next_space true ; "
       "semiotic_class \"date\" ; semiotic_pos 1 ; start_char 0 ; "
       "trailing_filler \" \" ; type \"NAW\" ; \n"
       "end_char 7 ; name \"3\" ; semiotic_class \"date\" ; semiotic_pos 2 ; "
       "start_char 6 ; type \"NAW\" ; \n"
       "end_char 8 ; name \",\" ; next_space true ; semiotic_class \"date\" ; "
       "semiotic_pos 3 ; start_char 7 ; trailing_filler \" \" ; "
       "type \"NAW\" ; \n"
       "end_char 13 ; name \"2010\" ; semiotic_class \"date\" ; "
       "semiotic_pos 4 ; start_char 9 ; type \"NAW\" ; \n",
       ""},
      {"say { date { text: \"  \" } }", "", ""},
      {"say { date { day: 3 month: MONTH3 } verbatim: \"x\" }",
       "name \"EMPTY\" ; no_tokens true ; parse.day 3 ; parse.month 3 ; "
       "parse.style \"\" ; semiotic_class \"date\" ; semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       ""},
      {"say { verbatim: \"ab\" letters: \"cd\" }",
       "name \"EMPTY\" ; no_tokens true ; parse.verbatim \"ab\" ; "
       "semiotic_class \"verbatim\" ; semiotic_pos 1 ; span 1 ; "
       "status \"say\" ; type \"NAW\" ; \n",
       ""},
      {"say { pause: 0.5 }",
       "name \"sil\" ; span 1 ; voicemod.word.command.pause 0.500000 ; "
       "wordid \"sil\" ; \n",
       ""},
      {"say { words: \"a b\" voicemod { f0_target { t: 0 v: 100 } "
       "f0_target { t: 0.5 v: 120 } f0_target { t: 1 v: 110 } } }",
       "name \"a\" ; span 2 ; voicemod.span_0.model_f0_piecewiselinear { "
       "0.000000 100.000000 0.500000 120.000000 1.000000 110.000000 "
       "1.000000 } ; wordid \"a\" ; \n"
       "name \"b\" ; span 2 ; voicemod.span_0.end 0.000000 ; "
       "wordid \"b\" ; \n",
       ""},
      {"say { words: \"a\" voicemod { f0_target { t: 0 v: 1 } } } "
       "say { words: \"b\" voicemod { f0_target { t: 0 v: 2 deviation: 3 } "
       "f0_scale: 2 } }",
       "name \"a\" ; span 1 ; voicemod.span_0.end 0.000000 ; "
       "voicemod.span_0.model_f0_piecewiselinear { 0.000000 1.000000 "
       "1.000000 } ; wordid \"a\" ; \n"
       "name \"b\" ; span 1 ; voicemod.f0 { 2.000000 } ; "
       "voicemod.span_1.end 0.000000 ; "
       "voicemod.span_1.model_f0_piecewiselinear { 0.000000 2.000000 "
       "3.000000 } ; wordid \"b\" ; \n",
       ""},
      {"say { wordsequence { word { id: \"a\" } word { id: \"b\" } "
       "word { id: \"c\" } word { id: \"d\" } } alternative { key: 7 } }",
       "alternative.dsp false ; alternative.key 7 ; alternative.span 4 ; "
       "name \"a\" ; span 1 ; "
       "wordid \"a\" ; \n"
       "name \"b\" ; span 1 ; wordid \"b\" ; \n"
       "name \"c\" ; span 1 ; wordid \"c\" ; \n"
       "name \"d\" ; span 1 ; wordid \"d\" ; \n",
       ""},
      // A Say that makes no token gets no voice modification.
      {"say { words: \" \" alternative { key: 1 } voicemod { f0_target { t: 0 "
       "v: 1 } } }",
       "", ""},
  };
  // Some cases show rules of the typed chain. "ordinal: 3 digit: 12" keeps only the ordinal. A
  // missing money currency or time hours is logged, yet the token is still built with defaults.
  // Two Says with F0 targets get span_0 and span_1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    LogCapture capture;
    // LogCapture lives only for one case, so each case's errors are collected separately.
    const std::unique_ptr<LinguisticUtterance> utterance = Tokenize(c.sentence);
    ASSERT_NE(utterance, nullptr);
    // The head must be the opening phrase break, whatever the Says produced.
    EXPECT_EQ(utterance->tokens().head()->ToString() + "\n", kFrame);
    // TokenDump with true leaves out the frame lines that NoSaysIsJustTheFrame shows with false.
    EXPECT_EQ(TokenDump(*utterance, true), c.dump);
    std::string errors;
    // The lines are joined with no separator, so an empty string means nothing was logged.
    for (const LogCapture::Line& line : capture.lines()) errors += line.text;
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(TokenizerSorviTest, BrutalTokenizing) {
  // The fixture tokenizer was already set up without the flag, so a fresh one is set up from the
  // changed params.
  testing_util::SetParams("text_norm.brutal_tokenize true ;", &params_);
  TokenizerSorvi tokenizer;
  ASSERT_TRUE(tokenizer.Setup(&params_));
  std::unique_ptr<LinguisticUtterance> utterance(tokenizer.TextStringToTokens(
      ParseSentence("say { text: \"x,y \\t z\" }")));
  ASSERT_NE(utterance, nullptr);
  // Brutal tokens carry only name and type, with no start_char or end_char, and the comma stays
  // inside "x,y".
  EXPECT_EQ(TokenDump(*utterance, true),
            "name \"x,y\" ; type \"WORD\" ; \nname \"z\" ; type \"WORD\" ; \n");
}

TEST_F(TokenizerSorviTest, StylesOfTextSays) {
  // A typed Say never creates "style", even when the sentence sets styles.
  std::unique_ptr<LinguisticUtterance> utterance =
      Tokenize("say { cardinal: 1 } style { time: \"24h\" measure: \"m\" }");
  EXPECT_FALSE(utterance->features().contains("style"));
  utterance =
      Tokenize("say { text: \"a\" } style { time: \"24h\" measure: \"m\" }");
  // Only the time choice is copied; the measure style is left out.
  EXPECT_EQ(utterance->features().ToString(), "style.time \"24h\" ; ");
  utterance = Tokenize("say { text: \"a\" }");
  // A text Say with no style still gets an empty "style" map.
  EXPECT_EQ(utterance->features().ToString(), "style () ; ");
}

TEST_F(TokenizerSorviTest, SaysThatCannotBeTokenised) {
  // Each sentence has a Say with no text, words, wordsequence or typed value; voicemod,
  // alternative or foreign_language alone do not count. In the last sentence the first two Says
  // tokenize, but the third makes the whole result null.
  for (const char* sentence :
       {"say { voicemod { f0_scale: 2 } }", "say { alternative { key: 1 } }",
        "say { foreign_language: \"fr\" }",
        "say { text: \"a\" } say { words: \"b\" } say { }"}) {
    LogCapture capture;
    EXPECT_EQ(Tokenize(sentence), nullptr) << sentence;
    // Exactly one line is logged, because the first failing Say stops the loop in
    // TextStringToTokens.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text,
              "Parsing of this markup type not implemented");
  }
}

TEST_F(TokenizerSorviTest, NoSaysIsJustTheFrame) {
  // An empty text parses to a sentence with no Says, giving just the two phrase breaks.
  const std::unique_ptr<LinguisticUtterance> utterance = Tokenize("");
  EXPECT_EQ(TokenDump(*utterance, false), std::string(kFrame) + kFrame);
}

TEST_F(TokenizerSorviTest, AddParams) {
  TreeMap features;
  // With no params there is nothing to convert, so the call succeeds and leaves `features` empty.
  EXPECT_TRUE(tokenizer_.AddParams(markup::Sentence(), &features));
  EXPECT_TRUE(tokenizer_.AddParams(
      ParseSentence("params { val { name: \"rate\" ival: 3 } }"), &features));
  EXPECT_EQ(features.ToString(), "rate 3 ; ");
  LogCapture capture;
  // The second value ("b") has no content and fails to convert, so the call returns false at that
  // point.
  EXPECT_FALSE(tokenizer_.AddParams(
      ParseSentence("params { val { name: \"a\" ival: 1 } val { name: \"b\" } "
                    "val { name: \"c\" ival: 2 } }"),
      &features));
  // Several lines may be logged, so only the last one is checked.
  EXPECT_EQ(capture.lines().back().text, "Error creating Value.");
  EXPECT_TRUE(features.contains("a"));
  EXPECT_FALSE(features.contains("c"));
}

TEST_F(TokenizerSorviTest, ABadBrutalFlagFailsSetup) {
  testing_util::SetParams("text_norm.brutal_tokenize \"yes\" ;", &params_);
  TokenizerSorvi tokenizer;
  LogCapture capture;
  // Setup returns false because the flag holds a string where a bool is needed.
  EXPECT_FALSE(tokenizer.Setup(&params_));
}

TEST_F(TokenizerSorviTest, NoPhonotacticsStillTokenises) {
  TreeMap params;
  testing_util::LoadTestParams("text_normalizer/text_norm.params", &params);
  TokenizerSorvi tokenizer;
  LogCapture capture;
  // Setup succeeds here because TokenizerSorvi::Setup ignores the base's result.
  EXPECT_TRUE(tokenizer.Setup(&params));
  std::unique_ptr<LinguisticUtterance> utterance(
      tokenizer.TextStringToTokens(ParseSentence("say { text: \"a b\" }")));
  ASSERT_NE(utterance, nullptr);
  int count = 0;
  for (LinguisticItem* t = utterance->tokens().head(); t != nullptr;
       t = t->next()) {
    ++count;
  }
  // Two frame tokens plus "a" and "b".
  EXPECT_EQ(count, 4);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
