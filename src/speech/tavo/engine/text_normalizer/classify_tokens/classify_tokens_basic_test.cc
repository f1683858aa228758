// ClassifyTokensBasic over hand-made token streams and in-memory lexicons.

#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_tokens_basic.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"

namespace speech {
namespace tavo {
namespace {

using classify_test::Feature;
using classify_test::MakeOutput;
using classify_test::Token;

class ClassifyTokensBasicTest : public ::testing::Test {
 protected:
  // Only "language" is set, so legal words use the default pattern.
  void SetUp() override {
    ASSERT_TRUE(
        TreeMap::StringToTreeMap("language \"en-us\" ;", &params_, nullptr));
    classify_test::FillVoiceLexicon(&voice_);
  }
  void TearDown() override {
    // Resets the host lower-case map so that a map set in one test does not lower names in the
    // next.
    Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("", "");
  }

  // Runs a set-up module over `output`.
  void Run(SynthesisOutput* output) {
    // A new module is set up on the shared params for each run.
    ClassifyTokensBasic module(&params_, &voice_);
    ASSERT_TRUE(module.Setup());
    EXPECT_TRUE(module.Run(output));
  }

  TreeMap params_;
  CombinedLexicon voice_;
};

// Each name runs in its own stream. "chez" has only a French pronunciation, so it is not usable;
// it falls through to the legal-word test and becomes EXL. "abc123" passes because the default
// pattern only needs a partial match.
TEST_F(ClassifyTokensBasicTest, TypesTokens) {
  const struct {
    const char* name;
    const char* type;
    const char* wordid;
    const char* homographs;
    const char* spelling;
  } cases[] = {
      {"hello", "WORD", "hello_n", "", ""},
      {"read", "HOM", "", "read_v_past,read_v_pres", "read"},
      {"word", "HOM", "", "word_a,word_b,word_c", "word"},
      // Pronounced only in another language: not usable.
      {"chez", "EXL", "", "", "chez"},
      {"123", "NAW", "", "", ""},
      {"abc123", "EXL", "", "", "abc123"},
      {"o'", "EXL", "", "", "o'"},
      {"%", "NAW", "", "", ""},
      // Without the host's lower-case map nothing is lowered.
      {"ABC", "EXL", "", "", "ABC"},
      {"Hello", "EXL", "", "", "Hello"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output(MakeOutput({c.name}));
    Run(output.get());
    const LinguisticItem* token = Token(*output, 1);
    EXPECT_EQ(Feature(token, "type"), c.type) << c.name;
    EXPECT_EQ(Feature(token, "wordid"), c.wordid) << c.name;
    EXPECT_EQ(Feature(token, "homographs"), c.homographs) << c.name;
    EXPECT_EQ(Feature(token, "spelling"), c.spelling) << c.name;
  }
}

// "word_req" alone beats the voice's three "word" entries. "hello_req" has no pronunciation for
// the voice language, so the voice answers. A pronunciation tagged "en-us-x" is accepted for
// "en-us".
TEST_F(ClassifyTokensBasicTest, RequestLexiconFirst) {
  std::unique_ptr<SynthesisOutput> output(
      MakeOutput({"word", "hello", "nato"}));
  classify_test::Fill({{"word_req", "word", "en-us"},
                       // No pronunciation for the voice language: the voice
                       // lexicon answers.
                       {"hello_req", "hello", "de-de"},
                       {"nato_req", "nato", "en-us-x"}},
                      &output->request_lexicon_);
  Run(output.get());
  EXPECT_EQ(Feature(Token(*output, 1), "wordid"), "word_req");
  EXPECT_EQ(Feature(Token(*output, 2), "wordid"), "hello_n");
  EXPECT_EQ(Feature(Token(*output, 3), "wordid"), "nato_req");
}

TEST_F(ClassifyTokensBasicTest, HostLowercaseMap) {
  // The host sends the request text with its lower-case copy.
  const std::string upper = "\xC3\x89t\xC3\xA9";  // Été
  classify_test::Fill({{"ete_n", "\xC3\xA9t\xC3\xA9", "en-us"}}, &voice_);
  // The map pairs the whole request text with its lower-case copy; both names are lowered through
  // it and then found in the voice lexicon.
  Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("Hello " + upper,
                                                  "hello \xC3\xA9t\xC3\xA9");
  std::unique_ptr<SynthesisOutput> output(MakeOutput({"Hello", upper}));
  Run(output.get());
  EXPECT_EQ(Feature(Token(*output, 1), "wordid"), "hello_n");
  EXPECT_EQ(Feature(Token(*output, 2), "wordid"), "ete_n");
}

// The expected types count the opening break as index 0. Token 1 covers tokens 2 and 3 and
// overwrites their NAW and PUNCT types. Token 4's HOM is looked up again and becomes WORD. Token 5
// keeps OTHER because it is already typed. Token 7 keeps NAW, token 8 becomes PUNCT through its
// phrase break, and token 9 logs the missing span and covers only itself.
TEST_F(ClassifyTokensBasicTest, MarkupWordIdsAndKeptTypes) {
  std::unique_ptr<SynthesisOutput> output(
      MakeOutput({"a", "b", "c", "hello", "x", "hello", "5", "y", "z"}));
  LinguisticItem* marked = Token(*output, 1);
  marked->set("wordid", "abc_n");
  marked->set_val("span", new Val(int64_t{3}));
  Token(*output, 2)->set("type", "NAW");
  Token(*output, 3)->set("type", "PUNCT");
  // Covered: typed WORD although the lexicon knows it.
  Token(*output, 4)->set("type", "HOM");  // Not covered: looked up again.
  LinguisticItem* typed = Token(*output, 5);
  typed->set("wordid", "x_n");
  typed->set("type", "OTHER");  // Left as it is.
  Token(*output, 7)->set("type", "NAW");
  Token(*output, 8)->set_val("phrase_break", new Val(true));
  LinguisticItem* no_span = Token(*output, 9);
  no_span->set("wordid", "z_n");
  LogCapture log;
  Run(output.get());
  const std::vector<std::string> expected = {"PUNCT", "WORD",  "WORD", "WORD",
                                             "WORD",  "OTHER", "WORD", "NAW",
                                             "PUNCT", "WORD",  "PUNCT"};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Feature(Token(*output, i), "type"), expected[i]) << i;
  }
  EXPECT_EQ(Feature(Token(*output, 4), "wordid"), "hello_n");
  EXPECT_EQ(Feature(Token(*output, 6), "wordid"), "hello_n");
  EXPECT_NE(classify_test::Logged(log).find("'span' definition missing"),
            std::string::npos);
}

// The pattern is applied to the lowered name: "QRS" becomes "qrs" and passes the anchored pattern
// as EXL, while "ab1" fails and is typed NAW.
TEST_F(ClassifyTokensBasicTest, LegalWordPatternRunsOnLowerCase) {
  TreeMap params;
  ASSERT_TRUE(TreeMap::StringToTreeMap(
      "language \"en-us\" ; text_norm.class_tokens.legal_word \"^[a-z]+$\" ;",
      &params, nullptr));
  ClassifyTokensBasic module(&params, &voice_);
  ASSERT_TRUE(module.Setup());
  Utf8CaseConverterImpBrivoNorix::SetLowercaseMap("QRS", "qrs");
  std::unique_ptr<SynthesisOutput> output(MakeOutput({"QRS", "ab1"}));
  EXPECT_TRUE(module.Run(output.get()));
  EXPECT_EQ(Feature(Token(*output, 1), "type"), "EXL");
  EXPECT_EQ(Feature(Token(*output, 2), "type"), "NAW");
}

// The first case has no "language", and the second has a pattern that does not compile; both must
// make Setup return false and log the message.
TEST_F(ClassifyTokensBasicTest, SetupFailures) {
  const struct {
    const char* params;
    const char* message;
  } cases[] = {
      {"text_norm.class_tokens.legal_word \"[a-z]\" ;", "language"},
      {"language \"en-us\" ; text_norm.class_tokens.legal_word \"[a-\" ;",
       "Error compiling regexp '[a-' for legal words"},
  };
  for (const auto& c : cases) {
    TreeMap params;
    ASSERT_TRUE(TreeMap::StringToTreeMap(c.params, &params, nullptr));
    ClassifyTokensBasic module(&params, &voice_);
    LogCapture log;
    EXPECT_FALSE(module.Setup()) << c.params;
    EXPECT_NE(classify_test::Logged(log).find(c.message), std::string::npos)
        << classify_test::Logged(log);
  }
}

}  // namespace
}  // namespace tavo
}  // namespace speech
