// ClassifyNAWRegexp with the fixture classes over hand-made token streams.

#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_regexp.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/naw_fixture.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"

namespace speech {
namespace tavo {
namespace {

using classify_test::Feature;
using classify_test::MakeOutput;
using classify_test::Token;

// The fixture parameters, then `extra` lines.
void FixtureParams(TreeMap* params, const std::vector<std::string>& extra) {
  // Fixture lines are parsed first and the extra lines after them into the same map, so a test can
  // add keys or replace fixture values such as "language".
  for (const char* line : naw_fixture::kParams) {
    ASSERT_TRUE(TreeMap::StringToTreeMap(line, params, nullptr)) << line;
  }
  for (const std::string& line : extra) {
    ASSERT_TRUE(TreeMap::StringToTreeMap(line, params, nullptr)) << line;
  }
}

// "class/span/pos/status/type" of a token.
std::string Label(const LinguisticItem* t) {
  // Missing features give empty fields, so an untouched phrase break reads "////PUNCT".
  return Feature(t, "semiotic_class") + "/" + Feature(t, "semiotic_span") +
         "/" + Feature(t, "semiotic_pos") + "/" + Feature(t, "status") + "/" +
         Feature(t, "type");
}

// Returns the "re_match" tree as text, or "" when the token has none.
std::string ReMatch(const LinguisticItem* t) {
  if (!t->contains("re_match")) return std::string();
  std::string text = (*t)["re_match"]->tmval->ToString();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class ClassifyNAWRegexpTest : public ::testing::Test {
 protected:
  void SetUp() override { classify_test::FillVoiceLexicon(&voice_); }

  // Runs a module over the fixture (plus `extra`) on `output`, whose tokens
  // are all "NAW" unless typed already.
  void Run(SynthesisOutput* output, const std::vector<std::string>& extra) {
    TreeMap params;
    FixtureParams(&params, extra);
    ClassifyNAWRegexp module(&params, &voice_);
    ASSERT_TRUE(module.Setup());
    // Skips the opening break (the head) and stops before the closing break, which is the only
    // item without a next. Only the hand-made tokens are typed, and a preset type such as EXL is
    // kept.
    LinguisticItem* head = output->utterance_->tokens().head();
    for (LinguisticItem* t = head->next(); t->next() != nullptr;
         t = t->next()) {
      if (!t->contains("type")) t->set("type", "NAW");
    }
    EXPECT_TRUE(module.Run(output));
  }

  CombinedLexicon voice_;
};

// The five tokens have no trailing fillers, so their texts join into "12/05/2010", which both date
// classes match. The order of the groups in re_match shows which class labelled them: month "12"
// is the US order and month "05" the UK order. The style comes from the voice default "mdy" in the
// first case and from date_uk's preferred "dmy" in the others.
TEST_F(ClassifyNAWRegexpTest, DateOfFiveTokensAndItsStyle) {
  const struct {
    std::vector<std::string> extra;
    std::string re_match;
  } cases[] = {
      {{}, "day \"05\" ; month \"12\" ; style \"mdy\" ; year \"2010\" ;"},
      {{"language \"en-GB\" ;"},
       "day \"12\" ; month \"05\" ; style \"dmy\" ; year \"2010\" ;"},
      // The class's preferred style beats the voice default.
      {{"language \"en-GB\" ;",
        "text_norm.verbalize.default_style.date \"long\" ;"},
       "day \"12\" ; month \"05\" ; style \"dmy\" ; year \"2010\" ;"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output(
        MakeOutput({"12", "/", "05", "/", "2010"}));
    Run(output.get(), c.extra);
    // All five tokens carry span 5 and their position; only the first is "say".
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(
          Label(Token(*output, i)),
          "date/5/" + std::to_string(i) + (i == 1 ? "/say" : "/skip") + "/NAW");
    }
    EXPECT_EQ(ReMatch(Token(*output, 1)), c.re_match);
    EXPECT_EQ(Label(Token(*output, 6)), "////PUNCT");  // The closing break.
    // No "start_char" feature is left on the first token of the match.
    EXPECT_EQ(Feature(Token(*output, 1), "start_char"), "");
  }
}

TEST_F(ClassifyNAWRegexpTest, RequestStyleWins) {
  std::unique_ptr<SynthesisOutput> output(MakeOutput({"1/2/2000"}));
  // Under "en-GB", date_uk's preferred "dmy" would apply, but the request's "style.date" comes
  // first; the groups stay in UK order.
  output->utterance_->features().IOParsePath("style.date", new Val("ymd"));
  Run(output.get(), {"language \"en-GB\" ;"});
  EXPECT_EQ(ReMatch(Token(*output, 1)),
            "day \"1\" ; month \"2\" ; style \"ymd\" ; year \"2000\" ;");
}

// The null fillers join "5", "-" and "7" into "5-7". The range class matches that, but its
// tag_only group labels only the "-" token, and the cardinal class then labels "5" and "7" one by
// one.
TEST_F(ClassifyNAWRegexpTest, Classes) {
  std::unique_ptr<SynthesisOutput> output(MakeOutput(
      {"XIV",    "MCMXCIV's", "(0)20-7946", "0018", "$3.5", "million",
       "12,345", "007",       "5",          "-",    "7",    "abc12",
       "%",      "NATO",      "KG",         "READ", "hmm",  "Feb",
       "3",      "10:30",     "pm",         "1.5",  "J"},
      {" ", " ", " ", " ", " ", " ", " ", " ", nullptr, nullptr, " ",
       " ", " ", " ", " ", " ", " ", " ", " ", " ",     " ",     " "}));
  // Typed before Run so it stays EXL; an EXL token that is left unlabelled is not made verbatim.
  Token(*output, 12)->set("type", "EXL");
  Run(output.get(), {});
  const std::vector<std::string> labels = {
      "cardinal_roman/1/1/say/NAW",
      "date_roman/1/1/say/NAW",
      "telephone/2/1/say/NAW",
      "telephone/2/2/skip/NAW",
      "money/2/1/say/NAW",
      "money/2/2/skip/NAW",
      "cardinal/1/1/say/NAW",
      "code/1/1/say/NAW",
      "cardinal/1/1/say/NAW",
      "range/1/1/say/NAW",
      "cardinal/1/1/say/NAW",
      // A match inside a token labels nothing.
      "////EXL",
      // Unmatched: read out as it stands.
      "verbatim/1/1/say/NAW",
      // Forced letter sequence; one known word; a homograph.
      "lseq/1/1/say/NAW",
      "lseq/1/1/say/WORD",
      "lseq/1/1/say/HOM",
      "words/1/1/say/NAW",
      "date/2/1/say/NAW",
      "date/2/2/skip/NAW",
      "time/2/1/say/NAW",
      "time/2/2/skip/NAW",
      "decimal/1/1/say/NAW",
      // One letter: never looked up, and not a letter sequence here.
      "verbatim/1/1/say/NAW",
  };
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(Label(Token(*output, i + 1)), labels[i])
        << Feature(Token(*output, i + 1), "name");
  }
  // The group crosses the token boundary and keeps the joining space.
  EXPECT_EQ(ReMatch(Token(*output, 3)), "phone_number \"(0)20-7946 0018\" ;");
  EXPECT_EQ(ReMatch(Token(*output, 5)),
            "major \"3\" ; minor \"5\" ; quantity \"million\" ;");
  // With tag_only, re_match holds only the connector group.
  EXPECT_EQ(ReMatch(Token(*output, 10)), "connector \"-\" ;");
  // The optional pm group keeps its leading space.
  EXPECT_EQ(ReMatch(Token(*output, 20)),
            "hours \"10\" ; minutes \"30\" ; pm \" pm\" ;");
  // "READ" is a letter sequence whose lower-case spelling has two voice entries, so the post-pass
  // makes it HOM with both ids.
  EXPECT_EQ(Feature(Token(*output, 16), "homographs"),
            "read_v_past,read_v_pres");
  EXPECT_EQ(
      (*Token(*output, 13))["parse"]->tmval->ToString().find("verbatim \"%\""),
      0u);
}

TEST_F(ClassifyNAWRegexpTest, EarlierLabelsStand) {
  // The first token already said, the second claimed by the markup as
  // another class: neither the date nor the later matches split them.
  std::unique_ptr<SynthesisOutput> output(
      MakeOutput({"1/2/2000", "12", "/", "05", "/", "2010", "7", "8"},
                 {" ", nullptr, nullptr, nullptr, nullptr, " ", " "}));
  Token(*output, 1)->set("status", "say");
  Token(*output, 1)->set("semiotic_class", "misc");
  // Claiming token 4 for cardinal blocks the date match over tokens 2 to 6. The code class,
  // earlier in order, would match "05" too, yet only the cardinal class labels this token.
  Token(*output, 4)->set("semiotic_class", "cardinal");
  Token(*output, 8)->set("semiotic_class", "cardinal");  // Same class: kept.
  Run(output.get(), {});
  EXPECT_EQ(Label(Token(*output, 1)), "misc///say/NAW");
  EXPECT_EQ(Label(Token(*output, 2)), "cardinal/1/1/say/NAW");
  EXPECT_EQ(Label(Token(*output, 4)), "cardinal/1/1/say/NAW");
  // No class matches "/" on its own, so the post-pass makes it verbatim.
  EXPECT_EQ(Label(Token(*output, 3)), "verbatim/1/1/say/NAW");
  EXPECT_EQ(Label(Token(*output, 8)), "cardinal/1/1/say/NAW");
}

// Long tokens are still matched as wholes. The third token never fits the telephone pattern,
// because a second hyphen comes where a space is needed, and its inner range and number matches do
// not reach token boundaries, so it ends as verbatim.
TEST_F(ClassifyNAWRegexpTest, HostileText) {
  const std::string digits(20000, '7');
  const std::string roman(20000, 'M');
  std::string phone = "(0)";
  for (int i = 0; i < 2000; ++i) phone += "12-";
  phone += "3 4";
  std::unique_ptr<SynthesisOutput> output(
      MakeOutput({digits, roman, phone}, {" ", " "}));
  Run(output.get(), {});
  EXPECT_EQ(Label(Token(*output, 1)), "cardinal/1/1/say/NAW");
  EXPECT_EQ(Label(Token(*output, 2)), "cardinal_roman/1/1/say/NAW");
  EXPECT_EQ(Label(Token(*output, 3)), "verbatim/1/1/say/NAW");
}

TEST_F(ClassifyNAWRegexpTest, SetupErrors) {
  const struct {
    std::vector<std::string> params;
    const char* message;
  } cases[] = {
      {{"language \"en-us\" ;"},
       "params does not contain \"text_norm\".\"class_regexp\""},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;"},
       "Regexp class a has no defined regular expressions"},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;",
        "text_norm.class_regexp.a.subexps { } ;"},
       "Regexp class a has no defined regular expressions"},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;",
        "text_norm.class_regexp.a.regexps { \"(x\" } ;"},
       "Error compiling regexp '(x' for class a"},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;",
        "text_norm.class_regexp.a.regexps { \"(x)\" \"(x)(y)\" } ;",
        "text_norm.class_regexp.a.subexps { \"p\" } ;"},
       "regular expression '(x)(y)' for class a does not match the others in "
       "same class (1 vs 2)"},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;",
        "text_norm.class_regexp.a.regexps { \"(x)\" } ;"},
       "no defined ids for subexpressions, class a should have 1 "
       "subexpression ids"},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;",
        "text_norm.class_regexp.a.regexps { \"(x)\" } ;",
        "text_norm.class_regexp.a.subexps { \"p\" \"q\" } ;"},
       "does not match number of defined subexpression ids (1 vs 2)"},
      {{"text_norm.class_regexp.regexp_ids { \"a\" } ;",
        "text_norm.class_regexp.a.regexps { \"(x)\" } ;",
        "text_norm.class_regexp.a.subexps { \"p\" } ;",
        "text_norm.class_regexp.a.tag_only \"q\" ;"},
       "regexp a marked as \"tag_only\" subexp/field q,but no such subexp"},
  };
  // Each bad parameter set must make Setup return false and log its message.
  for (const auto& c : cases) {
    TreeMap params;
    for (const std::string& line : c.params) {
      ASSERT_TRUE(TreeMap::StringToTreeMap(line, &params, nullptr)) << line;
    }
    ClassifyNAWRegexp module(&params, &voice_);
    LogCapture log;
    EXPECT_FALSE(module.Setup()) << c.message;
    EXPECT_NE(classify_test::Logged(log).find(c.message), std::string::npos)
        << classify_test::Logged(log);
  }
}

// "[0-9]*" also matches the empty string at every position. Empty matches label nothing, so "a"
// ends as verbatim while "12" is matched in full.
TEST_F(ClassifyNAWRegexpTest, EmptyMatchesLabelNothing) {
  TreeMap params;
  for (const char* line :
       {"text_norm.class_regexp.regexp_ids { \"e\" } ;",
        "text_norm.class_regexp.e.regexps { \"[0-9]*\" } ;"}) {
    ASSERT_TRUE(TreeMap::StringToTreeMap(line, &params, nullptr));
  }
  ClassifyNAWRegexp module(&params, &voice_);
  ASSERT_TRUE(module.Setup());
  std::unique_ptr<SynthesisOutput> output(MakeOutput({"a", "12"}, {" "}));
  Token(*output, 1)->set("type", "NAW");
  Token(*output, 2)->set("type", "NAW");
  EXPECT_TRUE(module.Run(output.get()));
  EXPECT_EQ(Label(Token(*output, 1)), "verbatim/1/1/say/NAW");
  EXPECT_EQ(Label(Token(*output, 2)), "e/1/1/say/NAW");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
