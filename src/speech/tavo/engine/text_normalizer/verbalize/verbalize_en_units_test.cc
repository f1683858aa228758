// The English verbalizer's money, measures, letters, spelling, scores,
// ranges and electronic addresses.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_test_util.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {
namespace {

// One expectation: the token class and the serialized field text handed to Speak, the exact words
// expected back, and the log message expected with them.
struct Case {
  const char* semiotic_class;
  const char* parse;
  const char* words;
  const char* message;  // The last error, else the last warning; null: none.
};

void ExpectSpoken(const Case& c, const Spoken& spoken) {
  // Names the class and parse in each failure report, since one Check call runs many cases in a
  // single test.
  SCOPED_TRACE(std::string(c.semiotic_class) + ": " + c.parse);
  EXPECT_EQ(c.words, spoken.words);
  // A case with no message fails on any logged error or warning at all.
  if (c.message == nullptr) {
    EXPECT_TRUE(spoken.errors.empty() && spoken.warnings.empty());
  } else if (!spoken.errors.empty()) {
    EXPECT_EQ(c.message, spoken.errors.back());
  } else {
    // ASSERT returns only from this helper, which keeps back() off an empty list; later cases in
    // Check still run.
    ASSERT_FALSE(spoken.warnings.empty());
    EXPECT_EQ(c.message, spoken.warnings.back());
  }
}

class EnglishUnitsTest : public EnglishVerbalizerTest {
 protected:
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      ExpectSpoken(c, Speak(c.semiotic_class, c.parse));
    }
  }
};

// Upper-case currency codes are accepted. Style s2 drops the minor unit's word and the "and", and
// s3 spells the currency letters. A token without a currency yields empty words.
TEST_F(EnglishUnitsTest, Money) {
  Check({
      {"money", "currency \"usd\" ; major 1 ; minor.number 0 ;", "one dollar",
       nullptr},
      {"money", "currency \"usd\" ; major 0 ; minor.number 5 ;", "five cents",
       nullptr},
      {"money", "currency \"usd\" ; major 0 ;", "zero dollars", nullptr},
      {"money", "currency \"USD\" ; major 5 ; minor.number 1 ;",
       "five dollars and one cent", nullptr},
      {"money", "currency \"usd\" ; major 5 ; minor.number 1 ; style \"s1\" ;",
       "five dollars and one cent", nullptr},
      {"money", "currency \"usd\" ; major 5 ; minor.number 1 ; style \"s2\" ;",
       "five dollars one", nullptr},
      {"money", "currency \"usd\" ; major 5 ; minor.number 1 ; style \"s3\" ;",
       "five u_letter s_letter dollars and one cent", nullptr},
      {"money", "currency \"usd\" ; minor.number 50 ; style \"s2\" ;",
       "fifty cents", nullptr},
      // An unknown currency is spelled, and its minor unit is not spoken.
      {"money", "currency \"sek\" ; major 3 ; minor.number 20 ;",
       "three s_letter e_letter k_letter and twenty",
       "Params does not contain a definition for currency \"sek\""},
      {"money", "major 3 ;", "",
       "Token money token of class money has no string 'currency'"},
  });
}

// The class measure1 behaves as measure. A space in units is looked up as an underscore. An
// unknown unit still keeps the number and prefix. The per word appears only with per true.
TEST_F(EnglishUnitsTest, Measures) {
  Check({
      {"measure", "number 1 ; units \"gram\" ;", "one gram", nullptr},
      {"measure1", "number 2 ; units \"gram\" ;", "two grams", nullptr},
      {"measure", "number 1 ; fraction \"5\" ; units \"gram\" ;",
       "one point five grams", nullptr},
      {"measure", "units \"gram\" ;", "gram", nullptr},
      {"measure", "number 3 ; units \"square meter\" ;", "three square meters",
       nullptr},
      // The joined form where the lexicon holds it.
      {"measure", "number 1 ; units_prefix \"kilo\" ; units \"gram\" ;",
       "one kilogram", nullptr},
      {"measure", "number 2 ; units_prefix \"mega\" ; units \"gram\" ;",
       "two mega grams", nullptr},
      {"measure",
       "number 60 ; units \"gram\" ; per true ; per_units \"hour\" ;",
       "sixty grams per hour", nullptr},
      {"measure", "number 60 ; units \"gram\" ; per_units \"hour\" ;",
       "sixty grams hour", nullptr},
      {"measure", "number 1 ; units \"foot\" ;", "one foot", nullptr},
      {"measure", "number 3 ; units_prefix \"kilo\" ; units \"g.x\" ;",
       "three kilo",
       "Params does not contain a definition for measure \"g.x\""},
      {"measure", "number 3 ; units \"cubic foot\" ;", "three",
       "Params does not contain a definition for measure \"cubic_foot\""},
      // A definition without a plural: nothing rather than a bare number.
      {"measure", "number 2 ; units \"foot\" ;", "",
       "Measure definition \"foot\" has no plural form"},
      {"measure", "number 2 ;", "",
       "Measure does not contain 'units' definition."},
  });
}

// Some incomplete tokens give empty words and no message: empty letters, a score without score2,
// and an electronic token with only local_part. Zero scores are spoken as nil, and plural s
// attaches to the last letter only.
TEST_F(EnglishUnitsTest, LettersScoresRangesAndAddresses) {
  Check({
      {"lseq", "letters \"BBC\" ;", "b_letter b_letter c_letter", nullptr},
      {"lseq", "letters \"BBC\" ; plural \"s\" ;",
       "b_letter b_letter c's_letter", nullptr},
      {"lseq", "letters \"BBC\" ; plural \"\" ;", "b_letter b_letter c_letter",
       nullptr},
      {"lseq", "letters \"A\" ; plural \"s\" ;", "a's_letter", nullptr},
      {"lseq", "letters \"\" ;", "", nullptr},
      {"lseq", "plural \"s\" ;", "",
       "Token lseq token of class lseq has no string 'letters'"},
      {"score", "score1 3 ; score2 0 ;", "three to nil", nullptr},
      {"score", "score1 0 ; score2 0 ;", "nil to nil", nullptr},
      {"score", "score1 3 ;", "", nullptr},
      {"range", "connector \"to\" ;", "to", nullptr},
      {"range", "from 1 ;", "",
       "Token range token of class range has no string 'connector'"},
      {"electronic", "local_part \"me\" ;", "", nullptr},
  });
}

// Spell emits each character's word followed by a space; a character without a verbatim rule adds
// nothing and logs one warning.
TEST_F(EnglishVerbalizerTest, SpellsByCharacter) {
  LogCapture log;
  EXPECT_EQ("a_letter one ", verbalizer_->Spell("a1"));
  // A two-byte character is one character of the verbatim map.
  EXPECT_EQ("e_letter and ", verbalizer_->Spell("\xc3\xa9&"));
  // Checked before the third call, so the warning list compared afterwards holds only that call's
  // warning.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ("t_letter ", verbalizer_->Spell("t\xc3\xbc"));
  EXPECT_EQ(std::vector<std::string>(
                {"Failed to find verbatim rule for character \xc3\xbc"}),
            log.Texts(Warn));
}

}  // namespace
}  // namespace verbalize_en_test
}  // namespace tavo
}  // namespace speech
