// ClassifyNAWBasic over hand-made token streams.

#include "speech/tavo/engine/text_normalizer/classify_naw/classify_naw_basic.h"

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

// "class/span/pos/status" of every token between the phrase breaks.
std::vector<std::string> Labels(const SynthesisOutput& output, size_t n) {
  std::vector<std::string> labels;
  // Starting at 1 passes over token 0, the opening phrase break. An absent feature shows as an
  // empty field, so a date's second token reads "date//2/".
  for (size_t i = 1; i <= n; ++i) {
    const LinguisticItem* t = Token(output, i);
    labels.push_back(Feature(t, "semiotic_class") + "/" +
                     Feature(t, "semiotic_span") + "/" +
                     Feature(t, "semiotic_pos") + "/" + Feature(t, "status"));
  }
  return labels;
}

TEST(ClassifyNAWBasicTest, Rules) {
  // Each case gives the token names, the fillers after the leading tokens, each token's "type" and
  // the expected labels in the format of Labels. The "99" case shows that a middle token of type
  // "WORD" still joins a date. "99999999999" and "" fall to misc because neither is a measure nor
  // starts a date.
  const struct {
    std::vector<std::string> names;
    std::vector<const char*> fillers;
    std::vector<const char*> types;
    std::vector<std::string> labels;
  } cases[] = {
      {{"12", "05", "2010"},
       {"/", "/"},
       {"NAW", "NAW", "NAW"},
       {"date/3/1/", "date//2/", "date//3/"}},
      {{"12", "05", "hello"},
       {"/", " "},
       {"NAW", "NAW", "WORD"},
       {"date/2/1/", "date//2/", "///"}},
      // A slash followed by a space is no date separator.
      {{"12", "05"}, {"/ "}, {"NAW", "NAW"}, {"misc/1/1/say", "misc/1/1/say"}},
      // The second number's type does not matter.
      {{"12", "05"}, {"/"}, {"NAW", "PUNCT"}, {"date/2/1/", "date//2/"}},
      {{"99", "99", "99"},
       {"/", "/"},
       {"NAW", "WORD", "NAW"},
       {"date/3/1/", "date//2/", "date//3/"}},
      {{"5kg", "5kg2", "kg5", "5", "-42", "99999999999", ""},
       {},
       {"NAW", "NAW", "NAW", "NAW", "NAW", "NAW", "NAW"},
       {"measure/1/1/", "measure/1/1/", "misc/1/1/say", "misc/1/1/say",
        "misc/1/1/say", "misc/1/1/say", "misc/1/1/say"}},
      // Not a non-standard word, or no type at all (a pause): untouched.
      {{"12", "x"}, {"/"}, {"WORD", nullptr}, {"///", "///"}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SynthesisOutput> output(MakeOutput(c.names, c.fillers));
    for (size_t i = 0; i < c.types.size(); ++i) {
      // A null type leaves the token with no "type" at all, as a pause has none.
      if (c.types[i] != nullptr) Token(*output, i + 1)->set("type", c.types[i]);
    }
    // ClassifyNAWBasic reads neither parameters nor lexicon, so both may be null.
    ClassifyNAWBasic module(nullptr, nullptr);
    EXPECT_TRUE(module.Run(output.get()));
    // Streaming the first name identifies which case failed.
    EXPECT_EQ(Labels(*output, c.names.size()), c.labels) << c.names[0];
  }
}

TEST(ClassifyNAWBasicTest, MarkupClassesNeedASpan) {
  std::unique_ptr<SynthesisOutput> output(MakeOutput({"1", "2", "3"}));
  for (int i = 1; i <= 3; ++i) Token(*output, i)->set("type", "NAW");
  Token(*output, 1)->set("semiotic_class", "cardinal");
  // Token 1 has both a class and a span, so it is passed over. Token 2 has a class but no span, so
  // Run stops there with false.
  Token(*output, 1)->set_val("span", new Val(int64_t{1}));
  Token(*output, 2)->set("semiotic_class", "cardinal");
  ClassifyNAWBasic module(nullptr, nullptr);
  LogCapture log;
  EXPECT_FALSE(module.Run(output.get()));
  EXPECT_NE(classify_test::Logged(log).find("'span' definition missing"),
            std::string::npos);
  // Markup-classified tokens are not relabelled, so token 1 keeps no "semiotic_pos". Token 3 comes
  // after the fault and is never reached.
  EXPECT_EQ(Feature(Token(*output, 1), "semiotic_pos"), "");
  EXPECT_EQ(Feature(Token(*output, 3), "semiotic_class"), "");
}

}  // namespace
}  // namespace tavo
}  // namespace speech
