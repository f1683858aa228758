// The English verbalizer's number words and its plain numeric items:
// cardinals, ordinals, digit sequences, decimals, fractions, percentages.

#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"
#include "speech/tavo/engine/text_normalizer/verbalize/parse_fields.h"

namespace speech {
namespace tavo {
namespace {

const char kCardinalRule[] = "CARDINAL_NUMBER_NAME";

// kTrillion is 10^12; kThousand through kTrillion double as case labels in EndOrdinal and as step
// sizes in OrdinalOfMagnitude.
const uint64_t kThousand = 1000;
const uint64_t kMillion = 1000 * kThousand;
const uint64_t kBillion = 1000 * kMillion;
const uint64_t kTrillion = 1000 * kBillion;

// The magnitude of a signed number, |INT64_MIN| included.
uint64_t MagnitudeOf(long long number) {
  // The cast wraps a negative value modulo 2^64, and subtracting it from zero wraps back to the
  // positive magnitude: -5 becomes 2^64-5, then 0 minus that is 5. This avoids negating INT64_MIN
  // as a signed value.
  return number < 0 ? 0 - static_cast<uint64_t>(number)
                    : static_cast<uint64_t>(number);
}

}  // namespace

bool VerbalizeEn::CheckGrammars() const {
  return grammar_->CheckTransducer(kCardinalRule);
}

std::string VerbalizeEn::Language() const {
  // With no params, or no "language" entry, the language is empty, so Cardinal and
  // OrdinalOfMagnitude fall back to the default cardinal rule.
  const std::string* language =
      params_ == nullptr ? nullptr : typed_params::String(*params_, "language");
  return language == nullptr ? std::string() : *language;
}

bool VerbalizeEn::HasPron(const std::string& word) const {
  return lexicon_ != nullptr && lexicon_->ContainsPron(word, Language());
}

std::string VerbalizeEn::WithSuffixedLastWord(const std::string& words,
                                              const std::string& suffix) const {
  // Only the last word gets the suffix, and only if the lexicon has a pronunciation for the
  // suffixed form; otherwise, or with no lexicon, the words come back unchanged.
  std::vector<std::string> pieces = string_utils::SplitString(words, ' ');
  if (pieces.empty()) return words;
  const std::string candidate = pieces.back() + suffix;
  if (!HasPron(candidate)) return words;
  pieces.back() = candidate;
  return string_utils::UnSplitString(pieces);
}

std::string VerbalizeEn::Magnitude(uint64_t magnitude,
                                   const std::string& rule) const {
  char digits[32];
  // The largest uint64_t has 20 decimal digits, so the 32-byte buffer always holds it.
  std::snprintf(digits, sizeof(digits), "%" PRIu64, magnitude);
  std::string words;
  // On rewrite failure the result is empty, and callers such as CardinalGrammar then skip the sign
  // word too.
  if (!grammar_->RewriteBytes(rule, digits, &words)) {
    TAVO_ERROR("Failure in cardinal FST");
    return std::string();
  }
  return words;
}

std::string VerbalizeEn::Cardinal(long long number, bool flag) const {
  const char* rule =
      Language() == "en-GB" ? "UK_CARDINAL_NUMBER_NAME" : kCardinalRule;
  return CardinalGrammar(number, flag, rule);
}

std::string VerbalizeEn::CardinalGrammar(long long number, bool /*flag*/,
                                         const std::string& rule) const {
  const std::string words = Magnitude(MagnitudeOf(number), rule);
  // Zero and positive numbers, and any failed rewrite, get no sign word; only a negative number
  // with nonempty words is prefixed.
  if (words.empty() || number >= 0) return words;
  return negative_number_wordid_ + " " + words;
}

std::string VerbalizeEn::NumberGrammar(const std::string& rule,
                                       const std::string& input) const {
  std::string words;
  if (!grammar_->RewriteBytes(rule, input, &words)) {
    TAVO_ERROR("Failure in FST, rule %s for input %s", rule.c_str(),
               input.c_str());
    return std::string();
  }
  return words;
}

std::string VerbalizeEn::Digits(long long number, bool flag) const {
  // Recursion emits the higher digits first, each after one space. For 42: Digits(4) gives "
  // four", then " four two". Zero digits become "o_letter" because SingleDigit gets false,
  // whatever flag is.
  if (number < 0) return " ";
  std::string words = number >= 10 ? Digits(number / 10, flag) : "";
  return words + " " + SingleDigit(static_cast<int>(number % 10), false);
}

std::string VerbalizeEn::StringDigits(const std::string& digits,
                                      bool zero) const {
  std::string words;
  for (char c : digits) {
    // A non-digit character maps outside 0..9 and yields an empty word, but a space is still
    // added. For "05" with zero false: "o_letter five ", with a trailing space.
    words += SingleDigit(c - '0', zero);
    words += ' ';
  }
  return words;
}

std::string VerbalizeEn::SingleDigit(int digit, bool zero) const {
  static const char* const kDigits[] = {"o_letter", "one",  "two", "three",
                                        "four",     "five", "six", "seven",
                                        "eight",    "nine"};
  // Out-of-range digits give an empty word rather than reading past the table.
  if (digit < 0 || digit > 9) return std::string();
  if (digit == 0 && zero) return "zero";
  return kDigits[digit];
}

std::string VerbalizeEn::EndOrdinal(long long number) const {
  static const char* const kFirst[] = {
      "zeroth",    "first",     "second",      "third",      "fourth",
      "fifth",     "sixth",     "seventh",     "eighth",     "ninth",
      "tenth",     "eleventh",  "twelfth",     "thirteenth", "fourteenth",
      "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth"};
  static const char* const kTens[] = {
      "",         "",         "twentieth",  "thirtieth", "fortieth",
      "fiftieth", "sixtieth", "seventieth", "eightieth", "ninetieth"};
  // Covers only 0..19, round tens below 100, and the five powers listed below; any other number
  // yields an empty string. OrdinalOfMagnitude calls it only with such values.
  if (number >= 0 && number < 20) return kFirst[number];
  if (number >= 20 && number < 100 && number % 10 == 0) {
    return kTens[number / 10];
  }
  switch (number) {
    case 100:
      return "hundredth";
    case static_cast<long long>(kThousand):
      return "thousandth";
    case static_cast<long long>(kMillion):
      return "millionth";
    case static_cast<long long>(kBillion):
      return "billionth";
    case static_cast<long long>(kTrillion):
      return "trillionth";
    default:
      return std::string();
  }
}

std::string VerbalizeEn::OrdinalPossessive(long long number,
                                           bool possessive) const {
  std::string words;
  // The negative word is padded on both sides so it stays a separate word ahead of the ordinal.
  if (number < 0) words = " " + negative_number_wordid_ + " ";
  const uint64_t n = MagnitudeOf(number);
  // Zero is handled here because OrdinalOfMagnitude expects a nonzero magnitude.
  if (n == 0) return "zeroth";
  words += OrdinalOfMagnitude(n);
  if (!possessive) return words;
  // The possessive suffix goes on the whole phrase, and it is kept only if the lexicon knows that
  // exact string.
  const std::string candidate = words + "'s";
  return HasPron(candidate) ? candidate : words;
}

std::string VerbalizeEn::OrdinalOfMagnitude(uint64_t n) const {
  const std::string rule =
      Language() == "en-GB" ? "UK_CARDINAL_NUMBER_NAME" : kCardinalRule;
  // The words of everything above the last step's unit, then one space.
  auto higher = [&](uint64_t above) {
    // Rounds n down to a multiple of above. The words are used only when n exceeds above, so a
    // lone unit like 2,000,000 gets no higher part.
    const uint64_t rest = n - n % above;
    return n > above && rest > 0 ? Magnitude(rest, rule) + " " : std::string();
  };
  // Exact multiples of a trillion, including 2e15, spell their whole count through the cardinal
  // grammar: 2e15 gives Magnitude(2000) + " trillionth".
  if (n % kTrillion == 0) {
    // No ordinal word above trillionth: the whole count is of trillions.
    return Magnitude(n / kTrillion, rule) + " trillionth";
  }
  // Whole millions and billions: the higher part, the count of the unit
  // within the next thousand of it, and the unit's ordinal word.
  if (n % kBillion == 0) {
    return higher(kTrillion) + Magnitude(n % kTrillion / kBillion, rule) +
           " billionth";
  }
  if (n % kMillion == 0) {
    // Example 3,002,000,000: higher gives Magnitude(3,000,000,000) + " ", then 3,002,000,000 % 1e9
    // / 1e6 = 2 gives Magnitude(2) + " millionth".
    return higher(kBillion) + Magnitude(n % kBillion / kMillion, rule) +
           " millionth";
  }
  if (n % kThousand == 0) {
    return higher(kMillion) + Magnitude(n % kMillion / kThousand, rule) +
           " thousandth";
  }
  const uint64_t r = n % 100;
  if (r == 0) {
    return higher(kThousand) + Magnitude(n % kThousand / 100, rule) +
           " hundredth";
  }
  // Here r is 1..19 or a round ten, so EndOrdinal has a word for it. For 105: Magnitude(100) + "
  // and " + "fifth"; for 12 there is no leading part, just "twelfth".
  if (r < 20 || r % 10 == 0) {
    const std::string before =
        n >= 100 ? Magnitude(n - r, rule) + " and " : std::string();
    return before + EndOrdinal(static_cast<long long>(r));
  }
  // Other endings split off the last digit: 123 gives Magnitude(120) + " " + "third", with no "
  // and " added here.
  return Magnitude(n - n % 10, rule) + " " +
         EndOrdinal(static_cast<long long>(n % 10));
}

void VerbalizeEn::VerbalizeCardinal(LinguisticUtterance* utterance,
                                    LinguisticItem* token, bool flag) const {
  const TreeMap* parse = parse_fields::Of(*token);
  int64_t number = 0;
  if (parse == nullptr ||
      !parse_fields::RequiredInt(*token, *parse, "number", &number)) {
    return;
  }
  const std::string style = parse_fields::Style(*parse, "s1");
  std::string words;
  // Any style other than s1, s2 or s3 leaves words empty, and AddWords still receives the empty
  // string.
  if (style == "s1") {
    words = Cardinal(number, flag);
  } else if (style == "s2") {
    // Every "hundred" but a final one goes: nineteen eighty four.
    std::vector<std::string> pieces = string_utils::SplitString(
        CardinalGrammar(number, flag, kCardinalRule), ' ');
    std::vector<std::string> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i] != "hundred" || i + 1 == pieces.size()) {
        kept.push_back(pieces[i]);
      }
    }
    words = string_utils::UnSplitString(kept);
  } else if (style == "s3") {
    words = CardinalGrammar(number, flag, "HUNDREDS_CARDINAL_NUMBER_NAME");
  }
  // The possessive suffix is applied after any style has built its words.
  if (parse->flag("possessive")) words = WithSuffixedLastWord(words, "'s");
  AddWords(utterance, token, words);
}

void VerbalizeEn::VerbalizeOrdinal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  int64_t number = 0;
  if (parse == nullptr ||
      !parse_fields::RequiredInt(*token, *parse, "number", &number)) {
    return;
  }
  const LinguisticItem* prev = token->prev();
  // The article is added only when there is a previous token and its wordid is not already "the";
  // a token with no predecessor gets no article.
  if (parse->flag("definite_article") && prev != nullptr &&
      token_features::String(*prev, "wordid") != "the") {
    AddWords(utterance, token, "the");
  }
  bool possessive = false;
  // Possessive stays false when the field is absent.
  if (parse_fields::Has(*parse, "possessive")) {
    typed_params::Bool(*parse, "possessive", &possessive);
  }
  AddWords(utterance, token, OrdinalPossessive(number, possessive));
}

void VerbalizeEn::VerbalizeDigits(LinguisticUtterance* utterance,
                                  LinguisticItem* token, bool zero) const {
  const TreeMap* parse = parse_fields::Of(*token);
  std::string digits;
  if (parse == nullptr ||
      !parse_fields::RequiredString(*token, *parse, "digit_seq", &digits)) {
    return;
  }
  AddWords(utterance, token, StringDigits(digits, zero));
}

// Returns the parse so callers can read further fields; nullptr means nothing was added.
const TreeMap* VerbalizeEn::AddSignedWhole(LinguisticUtterance* utterance,
                                           LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  int64_t number = 0;
  if (parse == nullptr ||
      !parse_fields::RequiredInt(*token, *parse, "number", &number)) {
    return nullptr;
  }
  // The sign comes from the "negative" flag, so a value whose whole part is 0, like -0.5, can
  // still be spoken as negative; Cardinal(0) adds no sign itself.
  if (parse->flag("negative")) {
    AddWords(utterance, token, negative_number_wordid_);
  }
  AddWords(utterance, token, Cardinal(number, false));
  return parse;
}

void VerbalizeEn::VerbalizeDecimal(LinguisticUtterance* utterance,
                                   LinguisticItem* token) const {
  const TreeMap* parse = AddSignedWhole(utterance, token);
  if (parse == nullptr) return;
  if (!parse_fields::Has(*parse, "fraction")) return;
  const std::string fraction = parse_fields::String(*parse, "fraction");
  // Zeros are "zero" only in a fraction of zeros alone (3.0, 3.00).
  const bool zero = token_features::ToInt64(fraction) == 0;
  AddWords(utterance, token, "point");
  if (parse_fields::String(*parse, "style") != "informal") {
    AddWords(utterance, token, StringDigits(fraction, zero));
    return;
  }
  // The empty check must come first, since size() - 1 would wrap on an empty string.
  if (fraction.empty()) return;
  size_t run = fraction.size() - 1;
  while (run > 0 && fraction[run - 1] == fraction.back()) --run;
  // fraction.size() - run is the length of the trailing run of equal digits. For "1666", run stops
  // at 1, so the length is 3 and all digits are spoken. For "16666" the length is 4, so substr(0,
  // 2) gives "one six " followed by "recurring".
  if (fraction.size() - run < 4) {
    AddWords(utterance, token, StringDigits(fraction, zero));
    return;
  }
  // A trailing run of four or more recurs: its first digit, "recurring".
  AddWords(utterance, token,
           StringDigits(fraction.substr(0, run + 1), zero) + "recurring");
}

void VerbalizeEn::VerbalizeFraction(LinguisticUtterance* utterance,
                                    LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  if (parse == nullptr) return;
  if (parse->flag("negative")) {
    AddWords(utterance, token, negative_number_wordid_);
  }
  int64_t whole = 0;
  // A present "number" field marks a mixed fraction: the whole part and "and" come first.
  const bool mixed = parse_fields::Int(*parse, "number", &whole);
  if (mixed) {
    AddWords(utterance, token, Cardinal(whole, false));
    AddWords(utterance, token, "and");
  }
  // A single fraction character is passed through as the word and skips the numerator and
  // denominator.
  if (parse_fields::Has(*parse, "fraction_char")) {
    AddWords(utterance, token, parse_fields::String(*parse, "fraction_char"));
    return;
  }
  int64_t numerator = 0;
  int64_t denominator = 0;
  if (!parse_fields::Int(*parse, "numerator", &numerator) ||
      !parse_fields::Int(*parse, "denominator", &denominator)) {
    TAVO_ERROR("Fraction semclass found without numerator/denominator.");
    return;
  }
  std::string unit;
  if (denominator == 4) {
    unit = numerator == 1 ? "quarter" : "quarters";
  } else if (denominator == 2) {
    unit = numerator == 1 ? "half" : "halves";
  } else {
    // Other denominators use the ordinal, pluralised only when the lexicon knows the "s" form: 2/3
    // gives "thirds", if known.
    unit = OrdinalPossessive(denominator, false);
    if (numerator != 1) unit = WithSuffixedLastWord(unit, "s");
  }
  std::string count;
  if (mixed && numerator == 1) {
    // Only a mixed fraction with numerator 1 uses an article: "an" when the unit starts with 'e',
    // as in "eighth", else "a_determiner". A plain 1/3 reads Cardinal(1) then "third".
    count = !unit.empty() && unit[0] == 'e' ? "an" : "a_determiner";
  } else {
    count = Cardinal(numerator, false);
  }
  AddWords(utterance, token, count);
  AddWords(utterance, token, unit);
}

void VerbalizeEn::VerbalizePercentage(LinguisticUtterance* utterance,
                                      LinguisticItem* token) const {
  const TreeMap* parse = AddSignedWhole(utterance, token);
  if (parse == nullptr) return;
  const std::string fraction = parse_fields::String(*parse, "fraction");
  if (!fraction.empty()) {
    AddWords(utterance, token, "point");
    // Zeros in the fraction read "o_letter" here. With an empty fraction, only the whole part and
    // "percent" are spoken.
    AddWords(utterance, token, StringDigits(fraction, false));
  }
  AddWords(utterance, token, "percent");
}

}  // namespace tavo
}  // namespace speech
