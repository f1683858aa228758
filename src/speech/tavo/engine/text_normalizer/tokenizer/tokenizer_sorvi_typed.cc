// The typed values of a Say: one placeholder token named "EMPTY" whose
// "parse" map holds the value; a pause is a "sil" token; a date given as
// text becomes the plain tokens of that text.

#include <cstdio>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_sorvi.h"

namespace speech {
namespace tavo {
namespace {

// These helpers store one Val under `key`, choosing its kind by overload. Tokens are passed to
// them too, as LinguisticItem is used as a TreeMap below.
void SetInt(TreeMap* map, const std::string& key, int64_t value) {
  map->set_val(key, new Val(value));
}
void SetString(TreeMap* map, const std::string& key, const std::string& value) {
  map->set_val(key, new Val(value));
}
void SetBool(TreeMap* map, const std::string& key, bool value) {
  map->set_val(key, new Val(value));
}

// "number" and "zeros" of a number written with leading zeros.
void SetLeadingZeroInt(TreeMap* map, const markup::LeadingZeroInt& value) {
  SetInt(map, "number", value.number());
  SetInt(map, "zeros", value.zeros());
}

// Logs `message` when `present` is false.
void Require(bool present, const char* message) {
  // Only logs; the caller still writes the field, so a missing value shows up as the proto
  // default. For example, "time { }" gives parse.hours 0 plus the error.
  if (!present) TAVO_ERROR("%s", message);
}

void SetDecimal(const markup::Decimal& decimal, const char* missing,
                TreeMap* parse) {
  Require(decimal.has_number(), missing);
  // The decimal's number is stored as an int64.
  SetInt(parse, "number", static_cast<int64_t>(decimal.number()));
  if (decimal.has_fraction()) SetString(parse, "fraction", decimal.fraction());
  if (decimal.has_negative()) SetBool(parse, "negative", decimal.negative());
}

}  // namespace

int TokenizerSorvi::ProcessTypedSay(LinguisticUtterance* utterance,
                                    const markup::Say& say,
                                    LinguisticItem* token) const {
  // A pause wins over every other field. It becomes a "sil" word rather than an "EMPTY"
  // placeholder; pause 0.5 gives voicemod.word.command.pause 0.500000.
  if (say.has_pause()) {
    token->set("name", "sil");
    token->set("wordid", "sil");
    SetInt(token, "span", 1);
    TreeMap* command = token->add("voicemod")->add("word")->add("command");
    command->set_val("pause", new Val(say.pause()));
    return 1;
  }
  // Lists every field the chain below handles; a Say with none of them cannot be tokenized.
  const bool typed = say.has_cardinal() || say.has_ordinal() ||
                     say.has_digit() || say.has_percent() ||
                     say.has_decimal() || say.has_fraction() ||
                     say.has_time() || say.has_money() || say.has_measure() ||
                     say.has_telephone() || say.has_date() ||
                     say.has_verbatim() || say.has_letters();
  // Makes ProcessSay return false, for example for a Say holding only voicemod, alternative or
  // foreign_language.
  if (!typed) {
    TAVO_ERROR("Parsing of this markup type not implemented");
    return -1;
  }
  // Only fields placed before date in the chain below stop this path; verbatim and letters do not.
  // So "date { text } verbatim: x" still takes the text path.
  if (say.has_date() && say.date().has_text() && !say.has_cardinal() &&
      !say.has_ordinal() && !say.has_digit() && !say.has_percent() &&
      !say.has_decimal() && !say.has_fraction() && !say.has_time() &&
      !say.has_money() && !say.has_measure() && !say.has_telephone()) {
    // The placeholder is removed and freed first, so the tail read next is the item before it.
    token->Remove();
    delete token;
    LinguisticItem* before = utterance->tokens().tail();
    const int count =
        basic_.AppendTokensToUtt(utterance, say.date().text(), "");
    LinguisticItem* item =
        before == nullptr ? utterance->tokens().head() : before->next();
    // Each new item is marked as part of the date, numbered from 1. "March 3, 2010" gives March 1,
    // "3" 2, "," 3 and "2010" 4.
    for (int64_t k = 1; item != nullptr; item = item->next(), ++k) {
      SetString(item, "semiotic_class", "date");
      SetInt(item, "semiotic_pos", k);
      SetString(item, "type", "NAW");
    }
    // A whitespace-only date text gives 0 here and no items, so the Say adds nothing at all.
    return count;
  }

  // These fields are the same for every typed value; only semiotic_class and the "parse" contents
  // differ.
  token->set("name", "EMPTY");
  SetBool(token, "no_tokens", true);
  token->set("type", "NAW");
  TreeMap* parse = token->add("parse");
  SetInt(token, "span", 1);
  SetInt(token, "semiotic_pos", 1);
  token->set("status", "say");
  std::string semiotic_class;
  // The first present field in this order wins, so "verbatim: ab letters: cd" keeps only the
  // verbatim.
  if (say.has_cardinal()) {
    semiotic_class = "cardinal";
    SetInt(parse, "number", say.cardinal());
  } else if (say.has_ordinal()) {
    semiotic_class = "ordinal";
    SetInt(parse, "number", say.ordinal());
  } else if (say.has_digit()) {
    semiotic_class = "digit";
    SetString(parse, "digit_seq", say.digit());
  } else if (say.has_percent()) {
    semiotic_class = "percent";
    SetDecimal(say.percent(), "Percent protobuf missing 'number' value", parse);
  } else if (say.has_decimal()) {
    semiotic_class = "decimal";
    SetDecimal(say.decimal(), "Decimal protobuf missing 'number' value", parse);
  } else if (say.has_fraction()) {
    semiotic_class = "fraction";
    const markup::Fraction& fraction = say.fraction();
    Require(fraction.has_numerator(),
            "Fraction protobuf missing 'numerator' value");
    Require(fraction.has_denominator(),
            "Fraction protobuf missing 'denominator' value");
    SetInt(parse, "numerator", fraction.numerator());
    SetInt(parse, "denominator", fraction.denominator());
    // Style is always written, as "" when unset; the same holds for time, money, telephone and
    // date below.
    SetString(parse, "style", fraction.style());
  } else if (say.has_time()) {
    semiotic_class = "time";
    const markup::Time& time = say.time();
    Require(time.has_hours(), "Time protobuf missing 'hours' value");
    SetInt(parse, "hours", time.hours());
    if (time.has_minutes()) SetInt(parse, "minutes", time.minutes());
    SetString(parse, "style", time.style());
    SetString(parse, "zone", time.zone());
  } else if (say.has_money()) {
    semiotic_class = "money";
    const markup::Money& money = say.money();
    // A missing currency or amount is only logged: "money { minor { number: 5 } }" gives minor
    // number 5, zeros 0 and currency "".
    Require(money.has_currency(), "Money protobuf missing currency value");
    Require(money.has_major() || money.has_minor(),
            "Money protobuf must have either a 'major' or a 'minor' value");
    if (money.has_major()) SetInt(parse, "major", money.major());
    if (money.has_minor())
      SetLeadingZeroInt(parse->add("minor"), money.minor());
    SetString(parse, "currency", money.currency());
    SetString(parse, "style", money.style());
  } else if (say.has_measure()) {
    semiotic_class = "measure";
    const markup::Measure& measure = say.measure();
    Require(measure.has_number(), "Measure protobuf missing 'number' value");
    Require(measure.has_units(), "Measure protobuf missing 'units' value");
    SetInt(parse, "number", measure.number());
    SetString(parse, "units", measure.units());
    if (measure.has_fraction())
      SetString(parse, "fraction", measure.fraction());
    if (measure.has_units_prefix()) {
      SetString(parse, "units_prefix", measure.units_prefix());
    }
  } else if (say.has_telephone()) {
    semiotic_class = "telephone";
    const markup::Telephone& telephone = say.telephone();
    Require(telephone.part_size() > 0,
            "Telephone protobuf must have at least one 'part' value");
    // Each part is stored twice: as map part.<i> with number and zeros, and as decimal string
    // part<i>. Parts 555 and 1234 give part.0.number 555 and part0 "555".
    TreeMap* parts = parse->add("part");
    for (int i = 0; i < telephone.part_size(); ++i) {
      SetLeadingZeroInt(parts->add(std::to_string(i)), telephone.part(i));
      // 32 bytes hold any signed 64-bit value written in decimal.
      char number[32];
      snprintf(number, sizeof(number), "%lld",
               static_cast<long long>(telephone.part(i).number()));
      SetString(parse, "part" + std::to_string(i), number);
    }
    SetString(parse, "style", telephone.style());
    if (telephone.has_country_code()) {
      SetInt(parse, "country_code", telephone.country_code());
    }
    // use_plus is written as true whether or not a country code is given.
    SetBool(parse, "use_plus", true);
  } else if (say.has_date()) {
    semiotic_class = "date";
    const markup::Date& date = say.date();
    Require(date.has_day(), "Date protobuf missing 'day' value");
    Require(date.has_month(), "Date protobuf missing 'month' value");
    SetInt(parse, "day", date.day());
    // The month is stored as its enum number: MONTH3 becomes 3.
    SetInt(parse, "month", date.month());
    if (date.has_year()) SetInt(parse, "year", date.year());
    SetString(parse, "style", date.style());
  } else if (say.has_verbatim()) {
    semiotic_class = "verbatim";
    SetString(parse, "verbatim", say.verbatim());
  } else {
    // Letters is the only field left, since the `typed` check guarantees one is present.
    semiotic_class = "lseq";
    SetString(parse, "letters", say.letters());
  }
  token->set("semiotic_class", semiotic_class);
  // Every placeholder path yields one token; only the date-text path can yield a different count.
  return 1;
}

}  // namespace tavo
}  // namespace speech
