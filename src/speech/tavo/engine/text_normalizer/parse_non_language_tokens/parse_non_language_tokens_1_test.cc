// ParseNonLanguageTokens1 over hand-made classified tokens.

#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"

namespace speech {
namespace tavo {
namespace {

using classify_test::Feature;
using classify_test::MakeOutput;
using classify_test::Token;

// The token's status and parse map as one line of text.
std::string Parsed(const LinguisticItem* token) {
  // Trailing spaces are trimmed, so a token with no status and no parse gives "".
  std::string text = Feature(token, "status");
  if (token->contains("parse")) {
    text += " " + (*token)["parse"]->tmval->ToString();
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each case runs one token through the whole module with no params or lexicon. Parse keys print in
// key order, so "measure" comes before "number" even though it is set second.
TEST(ParseNonLanguageTokens1Test, OneTokenClasses) {
  const struct {
    const char* semiotic_class;
    const char* name;
    std::string parsed;
  } cases[] = {
      {"cardinal", "-42", "read number -42 ;"},
      {"ordinal", "abc", "read number 0 ;"},
      {"percentage", "99999999999", "read number 2147483647 ;"},
      {"currency", "$5", "read number 0 ;"},
      {"telephone", "555", "read number 0 ;"},
      {"measure", "12km", "read measure \"km\" ; number 12 ;"},
      {"measure", "12KM", "read measure \"km\" ; number 12 ;"},
      {"measure", "km", "read measure \"km\" ; number 0 ;"},
      {"measure", "12", "read measure \"\" ; number 12 ;"},
      {"measure", "1.5kg", "read measure \".5kg\" ; number 1 ;"},
      {"measure", "-5kg", "read measure \"-5kg\" ; number 0 ;"},
      {"time", "10:30", "read hours 10 ; minutes 30 ;"},
      {"time", "10", "read hours 10 ; minutes 0 ;"},
      {"time", ":30", "read hours 0 ; minutes 30 ;"},
      {"time", "10:30:15", "read hours 10 ; minutes 30 ;"},
      {"misc", "#", ""},
      {"address", "1 Main St", ""},
  };
  // Each case builds a fresh output, so no parse entries carry over from an earlier case.
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output(MakeOutput({c.name}));
    LinguisticItem* token = Token(*output, 1);
    token->set("type", "NAW");
    token->set("semiotic_class", c.semiotic_class);
    // Captures the log so the check below can confirm that only the address case reports a missing
    // rule; the message is matched word for word.
    LogCapture log;
    ParseNonLanguageTokens1 module(nullptr, nullptr);
    EXPECT_TRUE(module.Run(output.get()));
    EXPECT_EQ(Parsed(token), c.parsed) << c.semiotic_class << " " << c.name;
    const bool logged =
        classify_test::Logged(log).find(
            "No rules defnied for parsing semiotic type address") !=
        std::string::npos;
    EXPECT_EQ(logged, std::string(c.semiotic_class) == "address");
  }
}

// Three cardinal tokens follow a date token and show how many of them ParseDate consumes for each
// span.
TEST(ParseNonLanguageTokens1Test, Dates) {
  const struct {
    int span;  // 0: no "span".
    std::vector<std::string> parsed;
  } cases[] = {
      {0, {"read day -1 ; month -1 ;", "read number 6 ;", "read number 7 ;"}},
      {1, {"read day -1 ; month -1 ;", "read number 6 ;", "read number 7 ;"}},
      {2, {"read day 5 ; month -1 ;", "skip", "read number 7 ;"}},
      {3, {"read day 5 ; month -1 ; year 2010 ;", "skip", "skip"}},
      {5, {"read day 5 ; month -1 ; year 2010 ;", "skip", "skip"}},
  };
  for (const auto& c : cases) {
    // The date's tokens are cardinals too: the walk shows which it skips.
    std::unique_ptr<SynthesisOutput> output(MakeOutput({"12", "05", "2010"}));
    for (int i = 1; i <= 3; ++i) {
      Token(*output, i)->set("type", "NAW");
      Token(*output, i)->set("semiotic_class", "cardinal");
    }
    // The names 5 and 2010 are replaced by 6 and 7, then restored only for tokens inside the span.
    // A later token that shows number 6 or 7 was parsed on its own, not consumed by the date.
    Token(*output, 2)->set("name", "5");
    Token(*output, 3)->set("name", "2010");
    Token(*output, 2)->set("name", "6");
    Token(*output, 3)->set("name", "7");
    if (c.span >= 2) Token(*output, 2)->set("name", "5");
    if (c.span >= 3) Token(*output, 3)->set("name", "2010");
    LinguisticItem* date = Token(*output, 1);
    date->set("semiotic_class", "date");
    // Span 0 sets nothing, which must act like span 1.
    if (c.span > 0) date->set_val("span", new Val(int64_t{c.span}));
    ParseNonLanguageTokens1 module(nullptr, nullptr);
    EXPECT_TRUE(module.Run(output.get()));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(Parsed(Token(*output, i)), c.parsed[i - 1])
          << c.span << " " << i;
    }
  }
}

// Six cardinals cover each reason for leaving a token alone or keeping its existing values.
TEST(ParseNonLanguageTokens1Test, SkipsAndKeeps) {
  TreeMap params;
  ASSERT_TRUE(TreeMap::StringToTreeMap(
      "text_norm.parse.date.default_style \"dmy\" ;", &params, nullptr));
  std::unique_ptr<SynthesisOutput> output(
      MakeOutput({"1", "2", "3", "4", "5", "6"}));
  // Token 1 is a WORD and token 6 has no type, so neither is parsed.
  const char* types[] = {"WORD", "NAW", "NAW", "NAW", "NAW", nullptr};
  for (int i = 0; i < 6; ++i) {
    if (types[i] != nullptr) Token(*output, i + 1)->set("type", types[i]);
    Token(*output, i + 1)->set("semiotic_class", "cardinal");
  }
  // A true no_tokens leaves token 2 out. Token 3's false no_tokens lets it through, and its
  // existing "kept" entry survives the parse.
  Token(*output, 2)->set_val("no_tokens", new Val(true));
  Token(*output, 3)->set_val("no_tokens", new Val(false));
  Token(*output, 3)->add("parse")->set_val("kept", new Val(int64_t{9}));
  // Token 4 has a style to replace with the configured "dmy". Token 5, a one-token date with no
  // style, must stay without one.
  Token(*output, 4)->set("semiotic_class", "date");
  Token(*output, 4)->set("style", "old");
  Token(*output, 5)->set("semiotic_class", "date");
  Token(*output, 5)->set_val("span", new Val(int64_t{1}));
  ParseNonLanguageTokens1 module(&params, nullptr);
  EXPECT_TRUE(module.Run(output.get()));
  EXPECT_EQ(Parsed(Token(*output, 1)), "");
  EXPECT_EQ(Parsed(Token(*output, 2)), "");
  EXPECT_EQ(Parsed(Token(*output, 3)), "read kept 9 ; number 3 ;");
  EXPECT_EQ(Feature(Token(*output, 4), "style"), "dmy");
  EXPECT_EQ(Feature(Token(*output, 5), "style"), "");
  EXPECT_EQ(Parsed(Token(*output, 6)), "");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
