// The English verbalizer's number words and numeric items.

#include <climits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"
#include "speech/tavo/engine/text_normalizer/core/word_stream_test_util.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_test_util.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {
namespace {

// The spoken magnitude of LLONG_MIN, 9,223,372,036,854,775,808, up to its last hundreds; the
// cardinal check appends the final " eight" itself, and the same words as LLONG_MAX apart from
// that last digit word.
const char kMinInt64Words[] =
    "nine quintillion two hundred twenty three quadrillion three hundred "
    "seventy two trillion thirty six billion eight hundred fifty four million "
    "seven hundred seventy five thousand eight hundred";

// The registry must know the name "VerbalizeEn", and the function it returns must build a module
// on the test definitions that then sets up.
TEST(VerbalizeEnRegistrationTest, MadeByNameFromTheRegistry) {
  TextNormalizerModuleFactoryFunction make =
      TextNormalizerModuleFactory::Find("VerbalizeEn");
  ASSERT_NE(make, nullptr);
  const auto params = testing_util::ParamsFromText(kDefinitions);
  // The unique_ptr owns what the factory returns; the second argument is passed as null here.
  std::unique_ptr<TextNormalizerModule> module(make(params.get(), nullptr));
  // The cast checks that the name maps to the English verbalizer class itself, not merely to some
  // module.
  ASSERT_NE(dynamic_cast<VerbalizeEn*>(module.get()), nullptr);
  EXPECT_TRUE(module->Setup());
}

// The shared list of emitted word ids: one id a line, sorted, no repeats,
// and the tests' lexicon holds each of them.
TEST(VerbalizeEnWordIdsTest, ListIsSortedAndInTheLexicon) {
  // VerbalizerWordIds already expects a non-empty list; this assertion stops the loop from passing
  // vacuously.
  const std::vector<std::string> ids = VerbalizerWordIds();
  ASSERT_FALSE(ids.empty());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_FALSE(ids[i].empty());
    // No space, tab or '#' may appear, so each line holds exactly one bare id and nothing that
    // looks like a trailing comment.
    EXPECT_EQ(std::string::npos, ids[i].find_first_of(" \t#")) << ids[i];
    if (i > 0) {
      // A strict less-than proves sorting and the absence of repeats at once: two equal neighbours
      // fail here.
      EXPECT_LT(ids[i - 1], ids[i]);
    }
    // Every listed id must be a word the shared lexicon holds, so nothing the verbalizer emits
    // from this list is dropped later.
    EXPECT_TRUE(SharedLexicon().Contains(ids[i])) << ids[i];
  }
}

TEST_F(EnglishVerbalizerTest, Cardinals) {
  const struct {
    long long number;
    const char* words;
  } cases[] = {
      {0, "zero"},
      {1984, "one thousand nine hundred eighty four"},
      {-5, "minus five"},
      {LLONG_MAX,
       "nine quintillion two hundred twenty three quadrillion three hundred "
       "seventy two trillion thirty six billion eight hundred fifty four "
       "million seven hundred seventy five thousand eight hundred seven"},
  };
  for (const auto& c : cases) {
    // The table is spoken with the second argument true; the checks below pass false. LLONG_MAX,
    // 9,223,372,036,854,775,807, shows the largest scale word is quintillion.
    EXPECT_EQ(c.words, verbalizer_->Cardinal(c.number, true)) << c.number;
  }
  // The most negative number is spoken too.
  EXPECT_EQ(std::string("minus ") + kMinInt64Words + " eight",
            verbalizer_->Cardinal(LLONG_MIN, false));
  // Rebuild gives this test its own verbalizer with British English, leaving the shared one
  // untouched; here "and" follows hundred or thousand, as in 105 -> "one hundred and five" and
  // 2001 -> "two thousand and one".
  Rebuild("language \"en-GB\" ;");
  EXPECT_EQ("one hundred and five", verbalizer_->Cardinal(105, false));
  EXPECT_EQ("two thousand and one", verbalizer_->Cardinal(2001, false));
}

// Unknown rule names and input the rule cannot take give an empty string, not a crash, and each
// logs one error in call order.
TEST_F(EnglishVerbalizerTest, MissingRulesGiveNoWords) {
  LogCapture log;
  EXPECT_EQ("", verbalizer_->CardinalGrammar(-5, false, "NO_SUCH_RULE"));
  EXPECT_EQ("", verbalizer_->NumberGrammar("NO_SUCH_RULE", "12"));
  // The rule exists, but "1x" is not a number, so the failure is in the input.
  EXPECT_EQ("", verbalizer_->NumberGrammar("CARDINAL_NUMBER_NAME", "1x"));
  // The cardinal failure names neither rule nor input, unlike the two grammar calls.
  EXPECT_EQ(std::vector<std::string>(
                {"Failure in cardinal FST",
                 "Failure in FST, rule NO_SUCH_RULE for input 12",
                 "Failure in FST, rule CARDINAL_NUMBER_NAME for input 1x"}),
            log.Texts(Error));
}

// Digits puts a space before each word and StringDigits a space after. Zero is "o_letter" with the
// flag false and "zero" with it true; a negative number gives a lone space, and the '-' in "4-2"
// leaves an empty word between two spaces.
TEST_F(EnglishVerbalizerTest, DigitWords) {
  EXPECT_EQ(" one o_letter five", verbalizer_->Digits(105, false));
  EXPECT_EQ(" o_letter", verbalizer_->Digits(0, false));
  EXPECT_EQ(" ", verbalizer_->Digits(-7, false));
  EXPECT_EQ("zero ", verbalizer_->StringDigits("0", true));
  EXPECT_EQ("o_letter ", verbalizer_->StringDigits("0", false));
  EXPECT_EQ("four  two ", verbalizer_->StringDigits("4-2", false));
  // SingleDigit covers only 0 to 9, so 10 yields nothing.
  EXPECT_EQ("", verbalizer_->SingleDigit(10, false));
  // EndOrdinal gives no word for these, not even the round 2000, yet gives "trillionth" for a
  // whole trillion.
  for (long long n : {25LL, 110LL, 2000LL, -1LL}) {
    EXPECT_EQ("", verbalizer_->EndOrdinal(n)) << n;
  }
  EXPECT_EQ("trillionth", verbalizer_->EndOrdinal(1000000000000LL));
}

// Ordinal words as OrdinalPossessive builds them. "and" appears before the last word for 101, 110
// and LLONG_MIN's "...eight hundred and eighth", but not for 1,100 or 1,234,567. For
// 5,000,000,000,000,000 the ordinal reads "five thousand trillionth", although the cardinal scale
// goes up to quadrillion.
TEST_F(EnglishVerbalizerTest, Ordinals) {
  const struct {
    long long number;
    bool possessive;
    const char* words;
  } cases[] = {
      {3, false, "third"},
      {21, false, "twenty first"},
      {101, false, "one hundred and first"},
      {1100, false, "one thousand one hundredth"},
      {2000, false, "two thousandth"},
      {3000000, false, "three millionth"},
      {0, true, "zeroth"},
      {110, false, "one hundred and tenth"},
      {99, false, "ninety ninth"},
      {15, false, "fifteenth"},
      {100, false, "one hundredth"},
      {1000, false, "one thousandth"},
      {1001000, false, "one million one thousandth"},
      {1234567, false,
       "one million two hundred thirty four thousand five hundred sixty "
       "seventh"},
      {-3, false, "minus third"},
      // Whole billions and trillions end in their own ordinal word.
      {1000000000, false, "one billionth"},
      {3002000000000LL, false, "three trillion two billionth"},
      {2000000000000LL, false, "two trillionth"},
      {5000000000000000LL, false, "five thousand trillionth"},
      {LLONG_MIN, false,
       "minus nine quintillion two hundred twenty three quadrillion three "
       "hundred seventy two trillion thirty six billion eight hundred fifty "
       "four million seven hundred seventy five thousand eight hundred and "
       "eighth"},
      // The possessive form only where the lexicon holds it.
      {3, true, "third's"},
      {21, true, "twenty first"},
  };
  for (const auto& c : cases) {
    // Clean removes the stray spaces the word builder leaves, so the table can hold single-spaced
    // text.
    EXPECT_EQ(c.words,
              Clean(verbalizer_->OrdinalPossessive(c.number, c.possessive)))
        << c.number;
  }
}

// Each item is spoken after a plain word token "On" and must log no error. Style "" equals the
// default, and style s2 splits 1984 into "one thousand nine eighty four" but leaves 1900 whole. An
// unknown style such as "s9" gives no words and still no error. A possessive appears only where
// the lexicon has it ("five's" but not "six's").
TEST_F(EnglishVerbalizerTest, NumericItems) {
  const struct {
    const char* semiotic_class;
    const char* parse;
    // Informal decimals collapse a repeated tail into "recurring" ("3333" -> "three recurring",
    // "16666" -> "one six recurring"), but "5556" breaks the run, so every digit is spoken. In
    // fractions, the article before the ordinal follows the sound ("a_determiner half", "an
    // eighth"), and "fraction_char" gives the word with no article.
    const char* words;
  } cases[] = {
      {"cardinal", "number 1984 ;", "one thousand nine hundred eighty four"},
      {"cardinal", "number 1984 ; style \"\" ;",
       "one thousand nine hundred eighty four"},
      {"cardinal", "number 1984 ; style \"s2\" ;",
       "one thousand nine eighty four"},
      {"cardinal", "number 1900 ; style \"s2\" ;", "one thousand nine hundred"},
      {"cardinal", "number 1984 ; style \"s3\" ;",
       "nineteen hundred eighty four"},
      {"cardinal", "number 1984 ; style \"s9\" ;", ""},
      {"cardinal", "number 5 ; possessive true ;", "five's"},
      {"cardinal", "number 6 ; possessive true ;", "six"},
      {"cardinal", "number -12 ;", "minus twelve"},
      {"ordinal", "number 3 ;", "third"},
      {"ordinal", "number 3 ; definite_article true ;", "the third"},
      {"ordinal", "number 3 ; possessive true ;", "third's"},
      {"digit", "digit_seq \"1050\" ;", "one o_letter five o_letter"},
      {"decimal", "number 3 ; fraction \"0\" ;", "three point zero"},
      {"real", "number 3 ; fraction \"05\" ;", "three point o_letter five"},
      {"decimal", "number 0 ; fraction \"3333\" ; style \"informal\" ;",
       "zero point three recurring"},
      {"decimal", "number 0 ; fraction \"16666\" ; style \"informal\" ;",
       "zero point one six recurring"},
      {"decimal", "number 2 ; fraction \"5556\" ; style \"informal\" ;",
       "two point five five five six"},
      {"decimal", "number 2 ; fraction \"\" ; style \"informal\" ;",
       "two point"},
      {"decimal", "number 7 ;", "seven"},
      {"decimal", "negative true ; number 1 ; fraction \"5\" ;",
       "minus one point five"},
      {"fraction", "numerator 1 ; denominator 2 ;", "one half"},
      {"fraction", "number 3 ; numerator 1 ; denominator 2 ;",
       "three and a_determiner half"},
      {"fraction", "number 2 ; numerator 1 ; denominator 8 ;",
       "two and an eighth"},
      {"fraction", "numerator 3 ; denominator 4 ;", "three quarters"},
      {"fraction", "numerator 1 ; denominator 4 ;", "one quarter"},
      {"fraction", "numerator 5 ; denominator 2 ;", "five halves"},
      {"fraction", "numerator 2 ; denominator 3 ;", "two thirds"},
      // No plural in the lexicon: the ordinal stays singular.
      {"fraction", "numerator 2 ; denominator 0 ;", "two zeroth"},
      {"fraction", "negative true ; numerator 1 ; denominator 3 ;",
       "minus one third"},
      {"fraction", "number 1 ; fraction_char \"half\" ;", "one and half"},
      {"percent", "number 5 ; fraction \"05\" ;",
       "five point o_letter five percent"},
      {"percent", "number 5 ; fraction \"\" ;", "five percent"},
      {"percent", "negative true ; number 5 ;", "minus five percent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.semiotic_class) + ": " + c.parse);
    // The parse text is part of the trace, so a failing case names which table row it came from.
    const Spoken spoken =
        Speak(c.semiotic_class, c.parse,
              "type \"WORD\" ; name \"On\" ; wordid \"on\" ;");
    EXPECT_EQ(c.words, spoken.words);
    EXPECT_TRUE(spoken.errors.empty());
  }
}

// The article "the" is added only when some word comes before the ordinal and that word is not
// itself "the".
TEST_F(EnglishVerbalizerTest, OrdinalArticleOnlyAfterAnotherWord) {
  // No second "the" after a "the", and none at the start.
  EXPECT_EQ("third", Speak("ordinal", "number 3 ; definite_article true ;",
                           "type \"WORD\" ; name \"the\" ; wordid \"the\" ;")
                         .words);
  // With no token before the ordinal, the article is dropped even though definite_article is true.
  EXPECT_EQ("third",
            Speak("ordinal", "number 3 ; definite_article true ;").words);
}

// Each damaged parse logs an error whose text names the token as "<class> token", the name Speak
// gives it. Only the fraction row keeps words, because the sign, whole number and "and" are
// emitted before the missing denominator is found.
TEST_F(EnglishVerbalizerTest, DamagedNumericItems) {
  const struct {
    const char* semiotic_class;
    const char* parse;  // Null: no parse at all.
    const char* words;
    const char* error;
  } cases[] = {
      {"cardinal", nullptr, "",
       "Token cardinal token of class cardinal has no parse"},
      {"cardinal", "style \"s2\" ;", "",
       "Token cardinal token of class cardinal has no integer 'number'"},
      {"cardinal", "number \"12\" ;", "",
       "Token cardinal token of class cardinal has no integer 'number'"},
      {"ordinal", "numbers 1 ;", "",
       "Token ordinal token of class ordinal has no integer 'number'"},
      {"digit", "digit_seq 12 ;", "",
       "Token digit token of class digit has no string 'digit_seq'"},
      {"decimal", "fraction \"5\" ;", "",
       "Token decimal token of class decimal has no integer 'number'"},
      {"percent", "fraction \"5\" ;", "",
       "Token percent token of class percent has no integer 'number'"},
      // What came before the missing fraction stays.
      {"fraction", "negative true ; number 2 ; numerator 1 ;", "minus two and",
       "Fraction semclass found without numerator/denominator."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.semiotic_class) + ": " +
                 (c.parse == nullptr ? "no parse" : c.parse));
    const Spoken spoken = Speak(c.semiotic_class, c.parse);
    EXPECT_EQ(c.words, spoken.words);
    // ASSERT rather than EXPECT, so back() is never called on an empty list.
    ASSERT_FALSE(spoken.errors.empty());
    EXPECT_EQ(c.error, spoken.errors.back());
  }
}

}  // namespace
}  // namespace verbalize_en_test
}  // namespace tavo
}  // namespace speech
