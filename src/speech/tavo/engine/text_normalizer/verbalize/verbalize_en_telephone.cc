// The English verbalizer's telephone numbers: digit by digit, groups
// parted by pauses, runs of equal digits as "double" and "triple" in the
// default style.

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"
#include "speech/tavo/engine/text_normalizer/verbalize/parse_fields.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace tavo {
namespace {

// More leading zeros than any written number has: a damaged parse.
const int32_t kMaxZeros = 64;

// One digit group of a telephone number: the count of its leading zeros and the value of the
// digits after them, since an integer alone would lose them. For example, "007" is zeros 2 and
// number 7.
struct Group {
  int32_t zeros;
  int64_t number;
};

// The digit groups of "part" ("0", "1", ... without gaps); false after an
// error when the map, an entry or a field is missing or damaged.
bool ReadGroups(const LinguisticItem& token, const TreeMap& parse,
                std::vector<Group>* groups) {
  // The token's name serves only in the error messages.
  const std::string name = token_features::String(token, "name");
  const TreeMap* part = parse_fields::Has(parse, "part")
                            ? typed_params::Map(parse, "part")
                            : nullptr;
  if (part == nullptr) {
    TAVO_ERROR("Telephone number %s has no digit groups", name.c_str());
    return false;
  }
  // The keys are counted, then looked up as "0" through "count-1". A gap, such as keys "0" and
  // "2", makes "1" missing and fails as a damaged group.
  const size_t count = typed_params::SortedKeys(*part).size();
  for (size_t i = 0; i < count; ++i) {
    const std::string key = std::to_string(i);
    const TreeMap* entry =
        parse_fields::Has(*part, key) ? typed_params::Map(*part, key) : nullptr;
    Group group;
    if (entry == nullptr ||
        !parse_fields::Int32(*entry, "zeros", &group.zeros) ||
        !parse_fields::Int(*entry, "number", &group.number) ||
        group.zeros < 0 || group.zeros > kMaxZeros) {
      TAVO_ERROR("Telephone number %s has a damaged digit group %s",
                 name.c_str(), key.c_str());
      return false;
    }
    // Groups are appended in key order, which is the order they are spoken in.
    groups->push_back(group);
  }
  return true;
}

// 32 chars hold any int64 in decimal, including the sign of the most negative value, which takes
// 20 chars.
std::string Decimal(int64_t value) {
  char digits[32];
  std::snprintf(digits, sizeof(digits), "%" PRId64, value);
  return digits;
}

}  // namespace

// Speaks each run of one repeated digit by its length. Every full six gives "triple d triple d"; a
// remainder of 1 to 5 gives d, double, triple, double double, or double triple. For example,
// "5550" -> "triple five" then "o_letter". Each word ends with a space, and a run of exactly six
// leaves remainder 0, which adds nothing more.
std::string VerbalizeEn::StringDigitsStyle2(const std::string& digits,
                                            bool /*flag*/) const {
  std::string words;
  size_t i = 0;
  while (i < digits.size()) {
    size_t end = i + 1;
    while (end < digits.size() && digits[end] == digits[i]) ++end;
    // The digit's value is its char minus '0'. With the flag false, zero comes out as "o_letter",
    // as in the digit tests.
    const std::string word = SingleDigit(digits[i] - '0', false);
    size_t k = end - i;
    for (; k >= 6; k -= 6) {
      words += "triple " + word + " triple " + word + " ";
    }
    switch (k) {
      case 1:
        words += word + " ";
        break;
      case 2:
        words += "double " + word + " ";
        break;
      case 3:
        words += "triple " + word + " ";
        break;
      case 4:
        words += "double " + word + " double " + word + " ";
        break;
      case 5:
        words += "double " + word + " triple " + word + " ";
        break;
      default:
        break;
    }
    i = end;
  }
  return words;
}

void VerbalizeEn::VerbalizeTelephoneNumber(LinguisticUtterance* utterance,
                                           LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  // Without a parse the token is left silent and no error is logged.
  if (parse == nullptr) return;
  // Style s2 is the default when the parse names none. It speaks runs as double/triple, s1 speaks
  // plain digits, and any other style logs an error and speaks nothing.
  const std::string style = parse_fields::Style(*parse, "s2");
  if (style == "s2") {
    VerbalizeTelephoneNumberStyle2(utterance, token);
  } else if (style == "s1") {
    SpeakTelephoneNumber(utterance, token, false);
  } else {
    TAVO_ERROR("Text norm Telephone No. style name error");
  }
}

void VerbalizeEn::VerbalizeTelephoneNumberStyle2(LinguisticUtterance* utterance,
                                                 LinguisticItem* token) const {
  SpeakTelephoneNumber(utterance, token, true);
}

// Speaks the exit code and country code first when a country code is present, then each group,
// with "sil" pauses between them. An absent exit code, or one written "+", is spoken as "plus".
void VerbalizeEn::SpeakTelephoneNumber(LinguisticUtterance* utterance,
                                       LinguisticItem* token, bool runs) const {
  const TreeMap* parse = parse_fields::Of(*token);
  std::vector<Group> groups;
  // A null parse returns silently; damaged groups have already logged an error inside ReadGroups.
  if (parse == nullptr || !ReadGroups(*token, *parse, &groups)) return;
  int64_t country_code = 0;
  const bool international =
      parse_fields::Int(*parse, "country_code", &country_code);
  if (international) {
    const std::string exit_code = parse_fields::String(*parse, "exit_code");
    if (parse_fields::Has(*parse, "exit_code") && exit_code != "+") {
      AddWords(utterance, token,
               runs ? StringDigitsStyle2(exit_code, false)
                    : StringDigits(exit_code, false));
    } else {
      AddWords(utterance, token, "plus");
    }
    AddWords(utterance, token,
             runs ? StringDigitsStyle2(Decimal(country_code), false)
                  : Digits(country_code, false));
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    // The first group gets a pause only after a country code. In s1, "+44 20 7946" is spoken as
    // "plus", the country code's digits, then "sil", the first group, "sil", the second group.
    if (i > 0 || international) AddWords(utterance, token, "sil");
    if (runs) {
      // In runs mode the zeros and the number form one digit string, so a run can cross into the
      // number. For example, zeros 2 and number 0 gives "000" -> "triple o_letter".
      AddWords(utterance, token,
               StringDigitsStyle2(std::string(groups[i].zeros, '0') +
                                      Decimal(groups[i].number),
                                  false));
      continue;
    }
    // In plain mode each leading zero is its own "o_letter" before the number's digits.
    for (int32_t z = 0; z < groups[i].zeros; ++z) {
      AddWords(utterance, token, "o_letter");
    }
    AddWords(utterance, token, Digits(groups[i].number, false));
  }
}

}  // namespace tavo
}  // namespace speech
