// ParseNAWRegexp on tokens labelled by hand and after ClassifyNAWRegexp.

#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_regexp.h"
#include "speech/tavo/engine/text_normalizer/classify_naw/naw_fixture.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"

namespace speech {
namespace tavo {
namespace {

using classify_test::Feature;
using classify_test::MakeOutput;
using classify_test::Token;

// ASSERT_TRUE inside a helper that returns void ends only this helper. The calling test keeps
// running, with the failure recorded.
void AddLines(const std::vector<std::string>& lines, TreeMap* params) {
  for (const std::string& line : lines) {
    ASSERT_TRUE(TreeMap::StringToTreeMap(line, params, nullptr)) << line;
  }
}

// Fills params with the shared naw_fixture parameter lines, one line at a time.
void FixtureParams(TreeMap* params) {
  for (const char* line : naw_fixture::kParams) AddLines({line}, params);
}

// Gives "none" when the token has no parse. Otherwise the trailing spaces of the parse text are
// trimmed so that cases can compare exact strings.
std::string ParseOf(const LinguisticItem* token) {
  if (!token->contains("parse")) return "none";
  std::string text = (*token)["parse"]->tmval->ToString();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// params_ is declared before module_, so module_ is built over it. SetUp fills params_ before
// calling Setup, which is when the module reads them.
class ParseNAWRegexpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureParams(&params_);
    ASSERT_TRUE(module_.Setup());
  }

  // A stream of one token of `semiotic_class` whose "re_match" holds
  // `groups`, parsed.
  std::unique_ptr<SynthesisOutput> ParseOne(
      const char* semiotic_class,
      const std::vector<std::pair<std::string, std::string>>& groups) {
    // Token 1 is the stream's only word token, "x". It is labelled NAW with the given class, and
    // its groups are placed in "re_match".
    std::unique_ptr<SynthesisOutput> output(MakeOutput({"x"}));
    LinguisticItem* token = Token(*output, 1);
    token->set("type", "NAW");
    token->set("semiotic_class", semiotic_class);
    TreeMap* re_match = token->add("re_match");
    for (const auto& group : groups) {
      re_match->set_val(group.first, new Val(group.second));
    }
    EXPECT_TRUE(module_.Run(output.get()));
    return output;
  }

  TreeMap params_;
  ParseNAWRegexp module_{&params_, nullptr};
};

// Each case gives a class and its groups, the expected parse text after Run, and the class the
// token ends with. "Feb" maps to table position 1. An empty "minor" stores nothing, so major 12
// gains all six zeros of "million" and becomes 12000000.
TEST_F(ParseNAWRegexpTest, GroupTypes) {
  const struct {
    const char* semiotic_class;
    std::vector<std::pair<std::string, std::string>> groups;
    std::string parse;
    std::string new_class;
  } cases[] = {
      {"cardinal", {{"number", "12,345"}}, "number 12345 ;", "cardinal"},
      {"code", {{"code", "007"}}, "code.number 7 ; code.zeros 2 ;", "code"},
      {"code", {{"code", "000"}}, "code.number 0 ; code.zeros 3 ;", "code"},
      {"code", {{"code", ""}}, "", "code"},
      {"decimal", {{"value", "1.5"}}, "value 1.500000 ;", "decimal"},
      {"time",
       {{"hours", "10"}, {"minutes", "30"}, {"pm", ""}},
       "hours 10 ; minutes 30 ; pm false ;",
       "time"},
      {"date",
       {{"month_name", "Feb"}, {"day", "3"}},
       "day 3 ; month_name 1 ;",
       "date"},
      // Not in the table and of no type: the text.
      {"date", {{"month_name", "Dec"}}, "month_name \"Dec\" ;", "date"},
      {"other", {{"letters", "NATO"}}, "letters \"NATO\" ;", "other"},
      {"money",
       {{"major", "12"}, {"minor", ""}, {"quantity", "Million"}},
       "major 12000000 ; quantity \"6\" ;",
       "money"},
      {"money",
       {{"major", "3"}, {"minor", "5"}, {"quantity", "million"}},
       "major 3500000 ; quantity \"6\" ;",
       "money"},
      // Unknown quantity word: the text stays, no scaling.
      {"money",
       {{"major", "3"}, {"quantity", ""}},
       "major 3 ; quantity \"\" ;",
       "money"},
      {"cardinal_roman",
       {{"roman_numeral", "XIV"}},
       "number 14 ; possessive false ; roman_numeral \"XIV\" ;",
       "cardinal"},
      {"date_roman",
       {{"roman_numeral", "MCMXCIV's"}},
       "possessive true ; roman_numeral \"MCMXCIV's\" ; year 1994 ;",
       "date"},
      {"cardinal_roman",
       {{"roman_numeral", "xiv"}},
       "roman_numeral \"xiv\" ;",
       "cardinal_roman"},
      {"words", {{"wordids", "hmm"}}, "wordids \"hmm_int\" ;", "words"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output =
        ParseOne(c.semiotic_class, c.groups);
    const LinguisticItem* token = Token(*output, 1);
    EXPECT_EQ(ParseOf(token), c.parse) << c.semiotic_class;
    EXPECT_EQ(Feature(token, "semiotic_class"), c.new_class);
  }
}

// Splitting "(0)20-7946 0018" gives the runs 0, 20, 7946 and "0018"; "0018" keeps two leading
// zeros. A text without digits leaves an empty "part" and logs the failure.
TEST_F(ParseNAWRegexpTest, Telephone) {
  std::unique_ptr<SynthesisOutput> output =
      ParseOne("telephone", {{"phone_number", "(0)20-7946 0018"}});
  EXPECT_EQ(ParseOf(Token(*output, 1)),
            "part.0.number 0 ; part.0.zeros 0 ; part.1.number 20 ; "
            "part.1.zeros 0 ; part.2.number 7946 ; part.2.zeros 0 ; "
            "part.3.number 18 ; part.3.zeros 2 ; "
            "phone_number \"(0)20-7946 0018\" ;");
  LogCapture log;
  output = ParseOne("telephone", {{"phone_number", "()-"}});
  EXPECT_EQ(ParseOf(Token(*output, 1)), "part () ; phone_number \"()-\" ;");
  EXPECT_NE(
      classify_test::Logged(log).find("Failed to convert phone number '()-'."),
      std::string::npos);
}

// A second module has a "gazillion" pair mapping to "30". Scaling 12 and 5 by it would need 32
// digits, so the amount is left with its minor part and a warning is logged.
TEST_F(ParseNAWRegexpTest, MoneyScalingLimits) {
  // A minor part longer than the quantity appends no zeros.
  std::unique_ptr<SynthesisOutput> output = ParseOne(
      "money",
      {{"major", "12"}, {"minor", "1234567"}, {"quantity", "million"}});
  EXPECT_EQ(ParseOf(Token(*output, 1)), "major 121234567 ; quantity \"6\" ;");
  TreeMap params;
  FixtureParams(&params);
  AddLines({"text_norm.parse_naw_re.quantity_key { \"gazillion\" } ;",
            "text_norm.parse_naw_re.quantity_value { \"30\" } ;"},
           &params);
  ParseNAWRegexp module(&params, nullptr);
  ASSERT_TRUE(module.Setup());
  output.reset(MakeOutput({"x"}));
  LinguisticItem* token = Token(*output, 1);
  token->set("semiotic_class", "money");
  TreeMap* re_match = token->add("re_match");
  re_match->set_val("major", new Val("12"));
  re_match->set_val("minor", new Val("5"));
  re_match->set_val("quantity", new Val("gazillion"));
  LogCapture log;
  EXPECT_TRUE(module.Run(output.get()));
  EXPECT_EQ(ParseOf(token),
            "major 12 ; minor.number 5 ; minor.zeros 0 ; quantity \"30\" ;");
  EXPECT_NE(classify_test::Logged(log).find("too large"), std::string::npos);
}

// Each case sets the types, classes and wordids of the three tokens "a", "-" and "b". The middle
// token always has a "connector" group, and "accepted" says whether it stays a range.
TEST_F(ParseNAWRegexpTest, Ranges) {
  const struct {
    std::vector<const char*> types;  // Before, range, after.
    std::vector<const char*> classes;
    std::vector<const char*> wordids;
    bool roman_before;
    bool accepted;
  } cases[] = {
      {{"NAW", "NAW", "NAW"},
       {"cardinal", "range", "cardinal"},
       {},
       false,
       true},
      {{"NAW", "NAW", "NAW"},
       {"cardinal", "range", "cardinal"},
       {},
       true,
       false},
      {{"NAW", "NAW", "NAW"}, {"lseq", "range", "lseq"}, {}, false, false},
      {{"NAW", "NAW", "NAW"}, {"cardinal", "range", "date"}, {}, false, false},
      {{"WORD", "NAW", "WORD"},
       {nullptr, "range", nullptr},
       {"monday_n", nullptr, "friday_n"},
       false,
       true},
      {{"WORD", "NAW", "WORD"},
       {nullptr, "range", nullptr},
       {"monday_n", nullptr, "hello_n"},
       false,
       false},
      {{nullptr, "NAW", "NAW"},
       {"cardinal", "range", "cardinal"},
       {},
       false,
       false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output(MakeOutput({"a", "-", "b"}));
    for (int i = 0; i < 3; ++i) {
      LinguisticItem* token = Token(*output, i + 1);
      if (c.types[i] != nullptr) token->set("type", c.types[i]);
      if (c.classes[i] != nullptr) token->set("semiotic_class", c.classes[i]);
      if (i < static_cast<int>(c.wordids.size()) && c.wordids[i] != nullptr) {
        token->set("wordid", c.wordids[i]);
      }
    }
    Token(*output, 2)->add("re_match")->set_val("connector", new Val("-"));
    // A roman numeral match on only the left neighbour makes the two neighbours differ, so
    // CheckRange rejects the range even though both are cardinals.
    if (c.roman_before) {
      Token(*output, 1)
          ->add("re_match")
          ->set_val("roman_numeral", new Val("V"));
    }
    EXPECT_TRUE(module_.Run(output.get()));
    const LinguisticItem* range = Token(*output, 2);
    EXPECT_EQ(Feature(range, "type"), c.accepted ? "NAW" : "PUNCT");
    EXPECT_EQ(Feature(range, "semiotic_class"), c.accepted ? "range" : "");
  }
  // First in the stream: its neighbour is the opening phrase break.
  std::unique_ptr<SynthesisOutput> output =
      ParseOne("range", {{"connector", "-"}});
  // The opening phrase break has no "type", so a range at the head of the stream is always turned
  // into PUNCT.
  EXPECT_EQ(Feature(Token(*output, 1), "type"), "PUNCT");
  EXPECT_FALSE(Token(*output, 1)->contains("semiotic_class"));
}

// ClassifyNAWRegexp first fills "re_match" and the semiotic classes, then the parser runs over its
// output. The checks cover a date, a roman numeral, a word list, letters, a range and a verbatim
// symbol.
TEST_F(ParseNAWRegexpTest, AfterClassification) {
  CombinedLexicon voice;
  classify_test::FillVoiceLexicon(&voice);
  ClassifyNAWRegexp classifier(&params_, &voice);
  ASSERT_TRUE(classifier.Setup());
  std::unique_ptr<SynthesisOutput> output(MakeOutput(
      {"12", "/", "05", "/", "2010", "XIV", "hmm", "NATO", "5", "-", "7", "%"},
      {nullptr, nullptr, nullptr, nullptr, " ", " ", " ", " ", nullptr, nullptr,
       " "}));
  for (int i = 1; i <= 12; ++i) Token(*output, i)->set("type", "NAW");
  ASSERT_TRUE(classifier.Run(output.get()));
  ASSERT_TRUE(module_.Run(output.get()));
  EXPECT_EQ(ParseOf(Token(*output, 1)),
            "day 5 ; month 12 ; style \"mdy\" ; year 2010 ;");
  EXPECT_EQ(ParseOf(Token(*output, 2)), "none");
  EXPECT_EQ(Feature(Token(*output, 6), "semiotic_class"), "cardinal");
  EXPECT_EQ(Feature(Token(*output, 7), "wordid"), "hmm_int");
  EXPECT_EQ(Feature(Token(*output, 7), "type"), "WORD");
  EXPECT_EQ(Feature(Token(*output, 8), "semiotic_class"), "lseq");
  EXPECT_EQ(Feature(Token(*output, 10), "semiotic_class"), "range");
  EXPECT_EQ(ParseOf(Token(*output, 12)), "verbatim \"%\" ;");
}

// The roman numerals are sized on either side of the 32-bit limit: 2.2e9 is refused and 2e7 is
// kept. 50,000 nines saturate at INT64_MAX. 3,000 runs of forty zeros give parts 0 through 2999.
TEST_F(ParseNAWRegexpTest, HostileTexts) {
  // A numeral past the 32-bit range is no number; long digit runs saturate.
  LogCapture log;
  std::unique_ptr<SynthesisOutput> output = ParseOne(
      "cardinal_roman", {{"roman_numeral", std::string(2200000, 'M')}});
  EXPECT_EQ(Feature(Token(*output, 1), "semiotic_class"), "cardinal_roman");
  EXPECT_NE(classify_test::Logged(log).find("Error in converting Roman"),
            std::string::npos);
  output =
      ParseOne("cardinal_roman", {{"roman_numeral", std::string(20000, 'M')}});
  EXPECT_EQ(Feature(Token(*output, 1), "semiotic_class"), "cardinal");
  output = ParseOne("cardinal", {{"number", std::string(50000, '9')}});
  EXPECT_EQ(ParseOf(Token(*output, 1)), "number 9223372036854775807 ;");
  std::string phone;
  for (int i = 0; i < 3000; ++i) phone += std::string(40, '0') + "-";
  output = ParseOne("telephone", {{"phone_number", phone}});
  const TreeMap* part = (*(*Token(*output, 1))["parse"]->tmval)["part"]->tmval;
  EXPECT_TRUE(part->contains("2999"));
  // A 5000-digit major and a huge quantity must leave the token's class unchanged as money,
  // whether or not the amount is scaled.
  output = ParseOne("money", {{"major", std::string(5000, '9')},
                              {"quantity", "99999999999"}});
  EXPECT_EQ(Feature(Token(*output, 1), "semiotic_class"), "money");
}

// Each case checks both the result of Setup and the logged message. A block holding only an empty
// "thou_sep" is enough for Setup to succeed. In the table case Setup fails on "m" before any pair
// type is read.
TEST(ParseNAWRegexpSetupTest, Errors) {
  const struct {
    std::vector<std::string> params;
    bool ok;
    const char* message;
  } cases[] = {
      {{"text_norm.encoding \"\" ;"},
       false,
       "params does not contain \"text_norm\".\"parse_naw_re\""},
      {{"text_norm.parse_naw_re.thou_sep \"\" ;"}, true, ""},
      {{"text_norm.parse_naw_re.subexp_table_type { \"m\" } ;",
        "text_norm.parse_naw_re.subexp_pair_type { \"p\" } ;"},
       false,
       "\"text_norm.parse_naw_re.m_table\"does not exist for table-lookup"},
      {{"text_norm.parse_naw_re.subexp_pair_type { \"p\" } ;",
        "text_norm.parse_naw_re.p_value { \"1\" } ;"},
       false,
       "\"text_norm.parse_naw_re.p_key\" does not exist for pair-lookup type"},
      {{"text_norm.parse_naw_re.subexp_pair_type { \"p\" \"q\" } ;",
        "text_norm.parse_naw_re.p_key { \"a\" } ;",
        "text_norm.parse_naw_re.p_value { \"1\" } ;",
        "text_norm.parse_naw_re.q_key { \"a\" } ;"},
       false,
       "\"text_norm.parse_naw_re.q_value\" does not exist for pair-lookup"},
      {{"text_norm.parse_naw_re.subexp_pair_type { \"p\" } ;",
        "text_norm.parse_naw_re.p_key { \"a\" \"b\" \"c\" } ;",
        "text_norm.parse_naw_re.p_value { \"1\" \"2\" } ;"},
       false,
       "size does not match \"text_norm.parse_naw_re.p_value\" (3 vs 2)"},
  };
  // A fresh TreeMap and a fresh module for each case keep one case's lists out of the next.
  for (const auto& c : cases) {
    TreeMap params;
    AddLines(c.params, &params);
    ParseNAWRegexp module(&params, nullptr);
    LogCapture log;
    EXPECT_EQ(module.Setup(), c.ok) << c.message;
    EXPECT_NE(classify_test::Logged(log).find(c.message), std::string::npos)
        << classify_test::Logged(log);
  }
}

// The text "A" is lower-cased to "a", whose last position in the table is 2. The key "k" keeps its
// last value, "2".
TEST(ParseNAWRegexpSetupTest, LastTableAndPairEntriesWin) {
  TreeMap params;
  AddLines({"text_norm.parse_naw_re.subexp_table_type { \"t\" } ;",
            "text_norm.parse_naw_re.t_table { \"a\" \"b\" \"a\" } ;",
            "text_norm.parse_naw_re.subexp_pair_type { \"p\" } ;",
            "text_norm.parse_naw_re.p_key { \"k\" \"k\" } ;",
            "text_norm.parse_naw_re.p_value { \"1\" \"2\" } ;"},
           &params);
  ParseNAWRegexp module(&params, nullptr);
  ASSERT_TRUE(module.Setup());
  std::unique_ptr<SynthesisOutput> output(MakeOutput({"x"}));
  TreeMap* re_match = Token(*output, 1)->add("re_match");
  re_match->set_val("t", new Val("A"));
  re_match->set_val("p", new Val("k"));
  EXPECT_TRUE(module.Run(output.get()));
  EXPECT_EQ(ParseOf(Token(*output, 1)), "p \"2\" ; t 2 ;");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
