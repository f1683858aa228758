// The English verbalizer's years, months, dates, times and telephone
// numbers.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en_test_util.h"

namespace speech {
namespace tavo {
namespace verbalize_en_test {
namespace {

// One row of a Check table: the token's parse in parameter-file syntax, the word string it must
// yield, and the last error it must log.
struct Case {
  const char* parse;
  const char* words;
  const char* error;  // The last error logged; null: none.
};

class EnglishCalendarTest : public EnglishVerbalizerTest {
 protected:
  // Speaks each row as a token of `semiotic_class` and compares its words and last logged error; a
  // row expecting no error fails on any logged error.
  void Check(const std::string& semiotic_class,
             const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // Names the class and parse in any failure, since every row shares one loop.
      SCOPED_TRACE(semiotic_class + ": " + c.parse);
      const Spoken spoken = Speak(semiotic_class, c.parse);
      EXPECT_EQ(c.words, spoken.words);
      if (c.error == nullptr) {
        EXPECT_TRUE(spoken.errors.empty());
      } else {
        // ASSERT returns from Check, so a row that logs nothing when an error is expected also
        // skips the later rows; it keeps back() off an empty list.
        ASSERT_FALSE(spoken.errors.empty());
        EXPECT_EQ(c.error, spoken.errors.back());
      }
    }
  }
};

// Each row reaches one branch of FullYear: 2009, 1005 and 5 are read whole, 1105 takes "o_letter",
// 1900 and 800 take "hundred", 99 and 0 go through ShortYear.
TEST_F(EnglishCalendarTest, Years) {
  const struct {
    int year;
    const char* full;
    const char* short_year;
  } cases[] = {
      {2000, "two thousand", "o_letter o_letter"},
      {2009, "two thousand nine", "o_letter nine"},
      {2010, "twenty ten", "ten"},
      {2025, "twenty twenty five", "twenty five"},
      {1000, "one thousand", "o_letter o_letter"},
      {1005, "one thousand five", "o_letter five"},
      {1105, "eleven o_letter five", "o_letter five"},
      {1900, "nineteen hundred", "o_letter o_letter"},
      {1984, "nineteen eighty four", "eighty four"},
      {1999, "nineteen ninety nine", "ninety nine"},
      {800, "eight hundred", "o_letter o_letter"},
      {99, "ninety nine", "ninety nine"},
      {5, "five", "o_letter five"},
      {0, "o_letter o_letter", "o_letter o_letter"},
  };
  // Both readings are checked on the same row, so each year shows its full and short forms side by
  // side.
  for (const auto& c : cases) {
    EXPECT_EQ(c.full, Clean(verbalizer_->FullYear(c.year))) << c.year;
    EXPECT_EQ(c.short_year, Clean(verbalizer_->ShortYear(c.year))) << c.year;
  }
  // 1900 and 2000 take the plural of the whole number; 80 has no century word.
  const struct {
    int year;
    const char* words;
  } decades[] = {{1980, "nineteen eighties"},
                 {80, "eighties"},
                 {1900, "nineteen hundreds"},
                 {2000, "two thousands"},
                 {2010, "twenty tens"}};
  for (const auto& c : decades) {
    EXPECT_EQ(c.words, Clean(verbalizer_->YearDecade(c.year))) << c.year;
  }
}

TEST_F(EnglishCalendarTest, Months) {
  // Captures log lines from here on, so the valid calls below can be shown to log nothing.
  LogCapture log;
  EXPECT_EQ("january", verbalizer_->Month(1));
  EXPECT_EQ("december", verbalizer_->Month(12));
  EXPECT_TRUE(log.lines().empty());
  // Month checks the range itself: 0 is refused although entry 0 of the list exists.
  EXPECT_EQ("error", verbalizer_->Month(0));
  EXPECT_EQ("error", verbalizer_->Month(13));
  EXPECT_EQ(std::vector<std::string>(
                {"Illegal month value 0: must be between 1 and 12",
                 "Illegal month value 13: must be between 1 and 12"}),
            log.Texts(Error));
}

// Each row replaces the definitions with a damaged month list; Month(1) is in range, so only the
// list can be at fault.
TEST_F(EnglishCalendarTest, DamagedMonthLists) {
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {"text_norm.verbalize.en.date \"none\" ;",
       "Text norm params missing definition for 'date.month'"},
      {"text_norm.verbalize.en.date.months { \"none\" \"january\" } ;",
       "Text norm params 'date.months' is not a list of 13 months"},
      {"text_norm.verbalize.en.date.months 12 ;",
       "Text norm params 'date.months' is not a list of 13 months"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    Rebuild(c.params);
    // The capture starts after Rebuild, so only Month's own errors are read.
    LogCapture log;
    EXPECT_EQ("error", verbalizer_->Month(1));
    ASSERT_FALSE(log.Texts(Error).empty());
    EXPECT_EQ(c.error, log.Texts(Error).back());
  }
}

// The rows cover the default and each named style, decades with and without a year, and an
// out-of-range month, which keeps the other words and puts "error" in its place; "S1" differs from
// "s1" only in case and gets no words and no log.
TEST_F(EnglishCalendarTest, Dates) {
  Check("date",
        {
            {"weekday \"Monday\" ; day 5 ; month 1 ; year 2006 ;",
             "monday the fifth of january two thousand six", nullptr},
            {"day 5 ; month 1 ; year 2006 ; style \"\" ;",
             "the fifth of january two thousand six", nullptr},
            {"day 5 ; month 1 ; year 2006 ; style \"s1\" ;",
             "the fifth of january two thousand six", nullptr},
            {"weekday \"Monday\" ; day 5 ; month 1 ; year 2006 ; style "
             "\"s2\" ;",
             "monday january fifth two thousand six", nullptr},
            {"day 5 ; month 1 ; year 2006 ; style \"s3\" ;",
             "january the fifth two thousand six", nullptr},
            {"weekday \"Monday\" ; day 5 ; month 1 ; year 2006 ; style "
             "\"s4\" ;",
             "monday five one o_letter six", nullptr},
            {"day 5 ; month 1 ; year 2006 ; style \"S1\" ;", "", nullptr},
            {"month 3 ; year 2006 ;", "march two thousand six", nullptr},
            {"month 3 ; year 2006 ; style \"s2\" ;", "march two thousand six",
             nullptr},
            {"month 3 ; year 2006 ; style \"s3\" ;", "march two thousand six",
             nullptr},
            {"month 3 ; year 2006 ; style \"s4\" ;", "three o_letter six",
             nullptr},
            {"year 1980 ; s 1 ;", "nineteen eighties", nullptr},
            {"year 1980 ; s 1 ; style \"s4\" ;", "nineteen eighties", nullptr},
            {"day 14 ; month 13 ; year 2025 ;",
             "the fourteenth of error twenty twenty five",
             "Illegal month value 13: must be between 1 and 12"},
            {"month 3 ; s 1 ;", "",
             "Date date token names a decade without a year"},
        });
}

// The first rows use the default 24-hour style: 3 pm gives fifteen, 12 pm stays twelve, and "AM"
// is morning through the case fold. The s4 rows trace the rounding: 14:02 drops to the hour with
// "about", 11:58 moves to the next hour, and 17:50 is evening because the spoken hour is six.
TEST_F(EnglishCalendarTest, Times) {
  Check(
      "time",
      {
          {"hours 14 ; minutes 5 ;", "fourteen oh five", nullptr},
          {"hours 14 ; minutes 0 ;", "fourteen hundred hours", nullptr},
          {"hours 14 ;", "fourteen hundred hours", nullptr},
          {"hours 3 ; suffix \"pm\" ;", "fifteen hundred hours", nullptr},
          {"hours 12 ; suffix \"pm\" ;", "twelve hundred hours", nullptr},
          {"hours 3 ; suffix \"AM\" ;", "three hundred hours", nullptr},
          {"hours 9 ; minutes 30 ; zone \"est\" ;",
           "nine thirty e_letter s_letter t_letter", nullptr},
          {"hours 0 ; style \"s2\" ;", "twelve a_letter m_letter", nullptr},
          {"hours 12 ; style \"s2\" ;", "twelve a_letter m_letter", nullptr},
          {"hours 13 ; style \"s2\" ;", "one p_letter m_letter", nullptr},
          {"hours 12 ; suffix \"p\" ; style \"s2\" ;",
           "twelve p_letter m_letter", nullptr},
          {"hours 9 ; minutes 30 ; style \"s2\" ;",
           "nine thirty a_letter m_letter", nullptr},
          {"hours 9 ; minutes 0 ; style \"s2\" ;", "nine a_letter m_letter",
           nullptr},
          {"hours 14 ; minutes 5 ; style \"s2\" ;",
           "two oh five p_letter m_letter", nullptr},
          {"hours 2 ; minutes 15 ; style \"s3\" ;",
           "a_determiner quarter past two a_letter m_letter", nullptr},
          {"hours 2 ; minutes 45 ; style \"s3\" ;",
           "a_determiner quarter to three a_letter m_letter", nullptr},
          {"hours 2 ; minutes 50 ; style \"s3\" ;",
           "ten to three a_letter m_letter", nullptr},
          {"hours 2 ; minutes 20 ; style \"s3\" ;",
           "twenty past two a_letter m_letter", nullptr},
          {"hours 14 ; minutes 30 ; style \"s3\" ;",
           "half past two p_letter m_letter", nullptr},
          {"hours 12 ; minutes 45 ; style \"s3\" ;",
           "a_determiner quarter to one a_letter m_letter", nullptr},
          // The suffix marks p.m. only for hours below 12 in this style.
          {"hours 12 ; minutes 45 ; suffix \"p\" ; style \"s3\" ;",
           "a_determiner quarter to one a_letter m_letter", nullptr},
          {"hours 14 ; minutes 2 ; style \"s4\" ;",
           "about two o'clock in the afternoon", nullptr},
          {"hours 14 ; minutes 5 ; style \"s4\" ;",
           "five past two in the afternoon", nullptr},
          {"hours 11 ; minutes 58 ; style \"s4\" ;",
           "about twelve o'clock in the morning", nullptr},
          {"hours 17 ; minutes 50 ; style \"s4\" ;",
           "ten to six in the evening", nullptr},
          {"hours 0 ; minutes 50 ; style \"s4\" ;", "ten to one in the morning",
           nullptr},
          {"hours 14 ; zone \"est\" ; style \"s4\" ;",
           "two o'clock in the afternoon e_letter s_letter t_letter", nullptr},
          {"hours 14 ; style \"s5\" ;", "", nullptr},
          {"minutes 5 ;", "",
           "Token time token of class time has no integer 'hours'"},
      });
}

// Hours and minutes near the 32-bit limit, in the styles that add, subtract or round; the time
// steps work in 64 bits, and the test checks only that nothing is logged.
TEST_F(EnglishCalendarTest, HostileTimesAreSpokenWithoutOverflow) {
  for (const char* parse :
       {"hours 2000000000 ; minutes 2000000000 ; style \"s4\" ;",
        "hours -2000000000 ; minutes -2000000000 ; style \"s3\" ;",
        "hours 2000000000 ; minutes 1 ; suffix \"p\" ; style \"s2\" ;"}) {
    SCOPED_TRACE(parse);
    const Spoken spoken = Speak("time", parse);
    // The message after << is built only when the expectation fails, that is when errors is
    // non-empty, so errors[0] exists then.
    EXPECT_TRUE(spoken.errors.empty()) << spoken.errors[0];
  }
}

// The default, empty and "s2" styles group runs of equal digits while "s1" reads each digit, with
// "sil" between parts. The country code follows "plus" with no exit code or "+", and the digits of
// "011" otherwise.
TEST_F(EnglishCalendarTest, TelephoneNumbers) {
  const std::string local =
      "part.0.zeros 0 ; part.0.number 555 ; part.1.zeros 0 ; "
      "part.1.number 1234 ; ";
  const std::string international = "country_code 44 ; " + local;
  // Two leading zeros before the number 0 make three zero digits, "triple o_letter" in the
  // grouping style.
  const std::string zeros = "part.0.zeros 2 ; part.0.number 0 ; ";
  const std::string cases[][2] = {
      {local, "triple five sil one two three four"},
      {local + "style \"\" ;", "triple five sil one two three four"},
      {local + "style \"s2\" ;", "triple five sil one two three four"},
      {local + "style \"s1\" ;", "five five five sil one two three four"},
      {international,
       "plus double four sil triple five sil one two three four"},
      {international + "exit_code \"+\" ;",
       "plus double four sil triple five sil one two three four"},
      {international + "exit_code \"011\" ;",
       "o_letter double one double four sil triple five sil one two three "
       "four"},
      {international + "exit_code \"011\" ; style \"s1\" ;",
       "o_letter one one four four sil five five five sil one two three four"},
      {zeros + "style \"s1\" ;", "o_letter o_letter o_letter"},
      {zeros, "triple o_letter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    const Spoken spoken = Speak("telephone", c[0].c_str());
    // Every row must also log nothing.
    EXPECT_EQ(c[1], spoken.words);
    EXPECT_TRUE(spoken.errors.empty());
  }
}

// Runs longer than three split into groups of two or three, and a run of seven ends in a single
// digit; digits split by another character are no run.
TEST_F(EnglishCalendarTest, RunsOfEqualDigits) {
  const char* const cases[][2] = {
      {"44", "double four"},
      {"444", "triple four"},
      {"4444", "double four double four"},
      {"44444", "double four triple four"},
      {"444444", "triple four triple four"},
      {"4444444", "triple four triple four four"},
      {"1122", "double one double two"},
      {"4-4", "four four"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c[1], Clean(verbalizer_->StringDigitsStyle2(c[0], false)))
        << c[0];
  }
}

// Each damaged parse gives no words, only the logged error: an unknown style name (matched
// exactly, so "S2" fails), no parts, a gap in the part numbers, a part without zeros, and a zeros
// count far too large or negative.
TEST_F(EnglishCalendarTest, DamagedTelephoneNumbers) {
  Check(
      "telephone",
      {
          {"part.0.zeros 0 ; part.0.number 5 ; style \"S2\" ;", "",
           "Text norm Telephone No. style name error"},
          {"country_code 44 ;", "",
           "Telephone number telephone token has no digit groups"},
          {"part.0.zeros 0 ; part.0.number 5 ; part.2.zeros 0 ; "
           "part.2.number 5 ;",
           "", "Telephone number telephone token has a damaged digit group 1"},
          {"part.0.number 5 ;", "",
           "Telephone number telephone token has a damaged digit group 0"},
          {"part.0.zeros 1000000000 ; part.0.number 5 ; style \"s1\" ;", "",
           "Telephone number telephone token has a damaged digit group 0"},
          {"part.0.zeros -1 ; part.0.number 5 ;", "",
           "Telephone number telephone token has a damaged digit group 0"},
      });
}

}  // namespace
}  // namespace verbalize_en_test
}  // namespace tavo
}  // namespace speech
