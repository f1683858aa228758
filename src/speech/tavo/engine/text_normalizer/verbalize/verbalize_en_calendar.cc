// The English verbalizer's years, months, dates and times.

#include <cstdio>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"
#include "speech/tavo/engine/text_normalizer/verbalize/parse_fields.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace tavo {
namespace {

// Parameter key of the month names; entry 0 is never returned, so month m sits at index m and the
// list needs 13 entries.
const char kMonths[] = "text_norm.verbalize.en.date.months";
const char kError[] = "error";

// The base-10 text of `value`, the input the number grammar's rules take; 16 bytes hold any 32-bit
// int with its sign and terminator.
std::string Decimal(int value) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", value);
  return digits;
}

// Whether a time's suffix marks the morning: it begins with a or A.
bool MorningSuffix(const std::string& suffix) {
  // Clearing bit 0x20 folds lower-case 'a' (0x61) onto 'A' (0x41), so "am", "AM" and "a" all count
  // as morning; an empty suffix does not.
  return !suffix.empty() && (suffix[0] & ~0x20) == 'A';
}

// The hour after `hour` on a 12-hour clock: 12 goes to 1, 11 to 12.
int64_t NextHour(int64_t hour) { return hour == 12 ? 1 : hour + 1; }

}  // namespace

std::string VerbalizeEn::Month(int month) const {
  // Each failure returns the word "error" rather than an empty string, so a date keeps a word in
  // the month's place, as in "the fourteenth of error twenty twenty five".
  if (params_ == nullptr || !params_->dot_contains(kMonths)) {
    TAVO_ERROR("Text norm params missing definition for 'date.month'");
    return kError;
  }
  if (month < 1 || month > 12) {
    TAVO_ERROR("Illegal month value %d: must be between 1 and 12", month);
    return kError;
  }
  const std::vector<std::string>* months =
      typed_params::StringList(*params_, kMonths);
  // A key whose value is not a string list ends here too, as a bare number does in the tests.
  if (months == nullptr || months->size() < 13) {
    TAVO_ERROR("Text norm params 'date.months' is not a list of 13 months");
    return kError;
  }
  return (*months)[month];
}

std::string VerbalizeEn::FullYear(int year) const {
  const int century = year / 100;
  const int rest = year % 100;
  // Years whose last three digits are 0-9 are read whole: 2009 gives "two thousand nine", 1000
  // "one thousand", 5 "five"; year 0 is left to the two-digit case so it reads "o_letter
  // o_letter".
  if (year % 1000 >= 0 && year % 1000 <= 9 && year != 0) {
    return Cardinal(year, false);
  }
  // Other years from -99 to 99 read as two digits: 99 gives "ninety nine".
  if (year >= -99 && year <= 99) return ShortYear(rest);
  // Round centuries: 1900 gives "nineteen hundred", 800 "eight hundred".
  if (rest == 0) return Cardinal(century, false) + " hundred";
  // A single-digit rest follows "o_letter": 1105 gives "eleven o_letter five".
  if (rest < 10) {
    return Cardinal(century, false) + " o_letter " + Cardinal(rest, false);
  }
  // Otherwise century and rest as two numbers: 1984 gives "nineteen eighty four", 2010 "twenty
  // ten".
  return Cardinal(century, false) + " " + Cardinal(rest, false);
}

std::string VerbalizeEn::ShortYear(int year) const {
  // Only the last two digits count: 2006 gives "o_letter six", 2000 "o_letter o_letter", 1984
  // "eighty four".
  const int rest = year % 100;
  if (rest == 0) return "o_letter o_letter";
  if (rest < 10) return "o_letter " + Cardinal(rest, false);
  return Cardinal(rest, false);
}

std::string VerbalizeEn::YearDecade(int year) const {
  const char kPlural[] = "PLURAL_CARDINAL_NUMBER_NAME";
  // Whole hundreds and thousands take the plural of the full number: 1900 gives "nineteen
  // hundreds", 2000 "two thousands".
  if (year % 100 == 0) return NumberGrammar(kPlural, Decimal(year));
  std::string words;
  // The century is a plain cardinal and is spoken only beyond two digits, so 1980 gives "nineteen"
  // + "eighties" and 80 just "eighties".
  if (year < -99 || year > 99) {
    words = NumberGrammar("CARDINAL_NUMBER_NAME", Decimal(year / 100)) + " ";
  }
  return words + NumberGrammar(kPlural, Decimal(year % 100));
}

void VerbalizeEn::VerbalizeDate(LinguisticUtterance* utterance,
                                LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  if (parse == nullptr) return;
  int32_t year = 0;
  const bool has_year = parse_fields::Int32(*parse, "year", &year);
  const bool decade = parse_fields::Has(*parse, "s");
  // Checked before the style is chosen, so a decade without a year gets no words in any style.
  if (decade && !has_year) {
    TAVO_ERROR("Date %s names a decade without a year",
               token_features::String(*token, "name").c_str());
    return;
  }
  // A missing style reads as "s1"; the tests show an empty one does too. Names match exactly, so
  // "S1" falls through to the silent return below.
  const std::string style = parse_fields::Style(*parse, "s1");
  if (style == "s1") {
    VerbalizeDateStyle1(utterance, token);
    return;
  }
  if (style != "s2" && style != "s3" && style != "s4") return;
  int32_t day = 0;
  int32_t month = 0;
  const bool has_day = parse_fields::Int32(*parse, "day", &day);
  const bool has_month = parse_fields::Int32(*parse, "month", &month);
  // Lowercased to match the lexicon's ids: "Monday" becomes "monday".
  AddWords(utterance, token,
           string_utils::ToLower(parse_fields::String(*parse, "weekday")));
  // s4 is all numbers in day-month order with a two-digit year: day 5, month 1, year 2006 gives
  // "five one o_letter six".
  if (style == "s4") {
    if (has_day) AddWords(utterance, token, Cardinal(day, false));
    if (has_month) AddWords(utterance, token, Cardinal(month, false));
  } else {
    // s2 and s3 put the month name before the ordinal day; s3 adds "the", giving "january the
    // fifth".
    if (has_month) AddWords(utterance, token, Month(month));
    if (has_day) {
      if (style == "s3") AddWords(utterance, token, "the");
      AddWords(utterance, token, OrdinalPossessive(day, false));
    }
  }
  // A decade outranks the style's year reading, so even s4 says "nineteen eighties" for 1980.
  if (decade) {
    AddWords(utterance, token, YearDecade(year));
  } else if (has_year) {
    AddWords(utterance, token,
             style == "s4" ? ShortYear(year) : FullYear(year));
  }
}

void VerbalizeEn::VerbalizeDateStyle1(LinguisticUtterance* utterance,
                                      LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  if (parse == nullptr) return;
  // Reads "the fifth of january two thousand six"; each part is skipped when its field is missing.
  AddWords(utterance, token,
           string_utils::ToLower(parse_fields::String(*parse, "weekday")));
  int32_t value = 0;
  if (parse_fields::Int32(*parse, "day", &value)) {
    AddWords(utterance, token, "the");
    AddWords(utterance, token, OrdinalPossessive(value, false));
    AddWords(utterance, token, "of");
  }
  if (parse_fields::Int32(*parse, "month", &value)) {
    AddWords(utterance, token, Month(value));
  }
  if (!parse_fields::Int32(*parse, "year", &value)) return;
  AddWords(
      utterance, token,
      parse_fields::Has(*parse, "s") ? YearDecade(value) : FullYear(value));
}

void VerbalizeEn::VerbalizeTime(LinguisticUtterance* utterance,
                                LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  int64_t unused = 0;
  if (parse == nullptr ||
      !parse_fields::RequiredInt(*token, *parse, "hours", &unused)) {
    return;
  }
  const std::string style = parse_fields::Style(*parse, "s1");
  if (style == "s1") {
    VerbalizeTimeStyle1(utterance, token);
    return;
  }
  // Any other style, such as "s5", adds no words and logs nothing.
  if (style != "s2" && style != "s3" && style != "s4") return;
  // 32-bit values as read, with room for the steps' additions.
  int32_t value = 0;
  parse_fields::Int32(*parse, "hours", &value);
  int64_t h = value;
  const bool has_minutes = parse_fields::Int32(*parse, "minutes", &value);
  const int64_t m = has_minutes ? value : 0;
  const bool has_suffix = parse_fields::Has(*parse, "suffix");
  const std::string suffix = parse_fields::String(*parse, "suffix");
  // A suffix that is not a morning one marks the afternoon for hours below
  // 12 in every style.
  const bool suffix_pm = has_suffix && h < 12 && !MorningSuffix(suffix);
  bool am = true;
  if (style == "s2") {
    // In s2 the suffix decides a.m. or p.m.; without one, hours up to 12 count as a.m., so 0 and
    // 12 both give "twelve a_letter m_letter".
    am = has_suffix ? MorningSuffix(suffix) : h <= 12;
    // Only p.m. hours above 12 move to the 12-hour clock: 13 gives "one p_letter m_letter".
    if (h > 12 && !am) h -= 12;
    if (h == 0) h = 12;
    AddWords(utterance, token, Cardinal(h, false));
    if (has_minutes && m > 0) {
      // Minutes below ten take "oh": 14:05 gives "two oh five".
      if (m < 10) AddWords(utterance, token, "oh");
      AddWords(utterance, token, Cardinal(m, false));
    }
  } else if (style == "s3") {
    // An hour above 12 without an afternoon suffix turns into p.m.: 14:30 gives "half past two
    // p_letter m_letter", while 12:45 stays a.m. as "a_determiner quarter to one".
    am = !suffix_pm;
    if (am && h > 12) {
      h -= 12;
      am = false;
    }
    if (h == 0) h = 12;
    if (!has_minutes || m == 0) {
      AddWords(utterance, token, Cardinal(h, false));
    } else {
      AddPastOrTo(utterance, token, m, &h);
    }
  } else {
    // s4 rounds to the nearest five minutes and names the part of the day instead of a.m. or p.m.
    am = !suffix_pm && h <= 12;
    if (!suffix_pm && h > 12) h -= 12;
    if (h == 0) h = 12;
    // Adding 2 before the integer division rounds to the nearest five: 2 gives 0, 3 gives 5, 58
    // gives 60.
    int64_t r = (m + 2) / 5 * 5;
    // Rounding up to 60 moves to the next hour: 11:58 becomes "about twelve o'clock".
    if (r >= 60) {
      r -= 60;
      h = NextHour(h);
    }
    if (m != r) AddWords(utterance, token, "about");
    if (r == 0) {
      AddWords(utterance, token, Cardinal(h, false));
      AddWords(utterance, token, "o'clock");
    } else {
      AddPastOrTo(utterance, token, r, &h);
    }
    AddWords(utterance, token, "in the");
    // The split uses the hour after any move by AddPastOrTo: 17:50 reads "ten to six", so
    // "evening"; `am` was fixed before the move, so 11:58 stays "morning".
    AddWords(utterance, token,
             am      ? "morning"
             : h < 6 ? "afternoon"
                     : "evening");
  }
  // s4 already named the part of the day, so only the other styles add the letters.
  if (style != "s4") {
    AddWords(utterance, token, am ? "a_letter" : "p_letter");
    AddWords(utterance, token, "m_letter");
  }
  if (parse_fields::Has(*parse, "zone")) {
    // Spelled letter by letter: "est" gives "e_letter s_letter t_letter".
    AddWords(utterance, token, Spell(parse_fields::String(*parse, "zone")));
  }
}

void VerbalizeEn::AddPastOrTo(LinguisticUtterance* utterance,
                              LinguisticItem* token, int64_t minutes,
                              int64_t* hour) const {
  if (minutes == 15) {
    AddWords(utterance, token, "a_determiner quarter past");
  } else if (minutes == 30) {
    AddWords(utterance, token, "half past");
  } else if (minutes == 45) {
    AddWords(utterance, token, "a_determiner quarter to");
  } else if (minutes < 30) {
    AddWords(utterance, token, Cardinal(minutes, false) + " past");
  } else {
    // Minutes past the half hour count down to the next hour: 50 gives "ten to"; exactly 30 keeps
    // the hour.
    AddWords(utterance, token, Cardinal(60 - minutes, false) + " to");
  }
  // Updated through the pointer so the caller's later choices see the hour that was spoken, as
  // 2:50 becomes "ten to three".
  if (minutes > 30) *hour = NextHour(*hour);
  AddWords(utterance, token, Cardinal(*hour, false));
}

void VerbalizeEn::VerbalizeTimeStyle1(LinguisticUtterance* utterance,
                                      LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  int32_t value = 0;
  if (parse == nullptr || !parse_fields::Int32(*parse, "hours", &value)) {
    return;
  }
  int64_t h = value;
  // A 24-hour reading: a non-morning suffix on an hour below 12 adds 12, so 3 pm gives "fifteen
  // hundred hours" while 12 pm stays twelve.
  if (parse_fields::Has(*parse, "suffix") && h < 12 &&
      !MorningSuffix(parse_fields::String(*parse, "suffix"))) {
    h += 12;
  }
  AddWords(utterance, token, Cardinal(h, false));
  // Minutes missing or zero end in "hundred hours"; 14:05 reads "fourteen oh five".
  if (parse_fields::Int32(*parse, "minutes", &value) && value > 0) {
    if (value < 10) AddWords(utterance, token, "oh");
    AddWords(utterance, token, Cardinal(value, false));
  } else {
    AddWords(utterance, token, "hundred hours");
  }
  if (parse_fields::Has(*parse, "zone")) {
    AddWords(utterance, token, Spell(parse_fields::String(*parse, "zone")));
  }
}

}  // namespace tavo
}  // namespace speech
