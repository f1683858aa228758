// The English verbalizer's money, measures, letter sequences, spelling,
// scores, ranges and electronic addresses.

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/common/i18n/utf8_util.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"
#include "speech/tavo/engine/text_normalizer/verbalize/parse_fields.h"
#include "speech/tavo/engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace tavo {
namespace {

// The unit name as a key of the measure definitions.
std::string UnitKey(const std::string& unit) {
  // Spaces become underscores, so "square metre" looks up the key "square_metre".
  std::string key = unit;
  string_utils::gsub(&key, " ", "_");
  return key;
}

}  // namespace

void VerbalizeEn::VerbalizeMoney(LinguisticUtterance* utterance,
                                 LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  std::string currency;
  if (parse == nullptr ||
      !parse_fields::RequiredString(*token, *parse, "currency", &currency)) {
    return;
  }
  std::vector<std::string> units;
  // The currency definition gives five names. Index 0 is spoken between the number and the major
  // unit in style s3, 1 and 2 are the major unit in singular and plural, and 3 and 4 are the minor
  // unit in singular and plural.
  if (!GetCurrencyDef(*parse, 5, &units)) {
    // A spelled currency code names the major unit only.
    units[3].clear();
    units[4].clear();
  }
  const std::string style = parse_fields::Style(*parse, "s1");
  int64_t minor = 0;
  const TreeMap* minor_map = parse_fields::Has(*parse, "minor")
                                 ? typed_params::Map(*parse, "minor")
                                 : nullptr;
  std::string minor_words;
  std::string minor_unit;
  // A minor amount is read only from the "minor" map's "number", and a minor of zero counts as
  // none, so 5.00 speaks only the major part.
  if (minor_map != nullptr && parse_fields::Int(*minor_map, "number", &minor) &&
      minor != 0) {
    minor_unit = minor == 1 ? units[3] : units[4];
    minor_words = Cardinal(minor, false);
  }
  int64_t major = 0;
  const bool has_major = parse_fields::Int(*parse, "major", &major);
  // The singular major unit applies only to exactly 1.
  const std::string& major_unit = has_major && major == 1 ? units[1] : units[2];
  std::string major_words;
  // The major part is spoken when it is non-zero or when there is no minor part. So 0.50 gives
  // only the minor words, while 0.00 gives "zero" and the plural major unit.
  if (has_major && (major != 0 || minor_words.empty())) {
    major_words = Cardinal(major, false);
    if (style == "s3") {
      AddWords(utterance, token,
               major_words + " " + units[0] + " " + major_unit);
    } else {
      AddWords(utterance, token, major_words + " " + major_unit);
    }
  }
  // Styles s1 and s3 join two non-empty parts with "and". For example, the sentence test's
  // $1,234.50 becomes "one thousand two hundred thirty four dollars and fifty cents".
  if (style != "s2" && !major_words.empty() && !minor_words.empty()) {
    AddWords(utterance, token, "and");
  }
  if (minor_words.empty()) return;
  // Style s2 drops both "and" and the minor unit when a major part was spoken, giving "<major
  // words> <major unit> <minor words>".
  if (style == "s2" && !major_words.empty()) {
    AddWords(utterance, token, minor_words);
  } else {
    AddWords(utterance, token, minor_words + " " + minor_unit);
  }
}

void VerbalizeEn::VerbalizeMeasure(LinguisticUtterance* utterance,
                                   LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  if (parse == nullptr) return;
  if (!parse_fields::Has(*parse, "units")) {
    TAVO_ERROR("Measure does not contain 'units' definition.");
    return;
  }
  int64_t number = 0;
  const bool has_number = parse_fields::Int(*parse, "number", &number);
  const std::string fraction = parse_fields::String(*parse, "fraction");
  // The unit is singular only for a whole quantity that is 1 or absent: "2.5" is plural because of
  // its fraction, and "1" is singular.
  const bool singular = fraction.empty() && (!has_number || number == 1);
  // A definition without the form this quantity needs: the item is not
  // spoken at all rather than spoken with a number and no unit.
  for (const auto& unit :
       {std::make_pair("units", singular), std::make_pair("per_units", true)}) {
    // Before anything is spoken, each unit found in the definitions must have the form it needs.
    // The per-unit is always singular, and a plural needs at least two forms. Units with no
    // definition are skipped here and handled by VerbalizeUnit's warning.
    const std::string key = UnitKey(parse_fields::String(*parse, unit.first));
    if (measure_defs_ == nullptr || key.empty() ||
        !parse_fields::Has(*measure_defs_, key)) {
      continue;
    }
    const std::vector<std::string>* forms =
        typed_params::StringList(*measure_defs_, key);
    if (forms == nullptr || forms->size() < (unit.second ? 1u : 2u)) {
      TAVO_ERROR("Measure definition \"%s\" has no %s form", key.c_str(),
                 unit.second ? "singular" : "plural");
      return;
    }
  }
  // The number's digits after the point are read one by one, so "2.05" is "two point" and then the
  // fraction digits.
  if (has_number) AddWords(utterance, token, Cardinal(number, false));
  if (!fraction.empty()) {
    AddWords(utterance, token, "point");
    AddWords(utterance, token, StringDigits(fraction, false));
  }
  VerbalizeUnit(utterance, token, "units_prefix", "units", singular);
  if (parse->flag("per")) AddWords(utterance, token, "per");
  // The per-unit is spoken whenever the field is present, even when the "per" flag is not set.
  VerbalizeUnit(utterance, token, "per_units_prefix", "per_units", true);
}

// Speaks a unit's prefix and form. Prefix and unit become one word when the lexicon has a
// pronunciation for the joined text; otherwise they stay two words. For example, prefix "kilo"
// with unit "metre" gives "kilometre" only if HasPron knows it. With no usable form, only the
// prefix is spoken and a warning names the key.
void VerbalizeEn::VerbalizeUnit(LinguisticUtterance* utterance,
                                LinguisticItem* token,
                                const std::string& prefix_field,
                                const std::string& unit_field,
                                bool singular) const {
  const TreeMap* parse = parse_fields::Of(*token);
  if (parse == nullptr || !parse_fields::Has(*parse, unit_field)) return;
  const std::string prefix = parse_fields::String(*parse, prefix_field);
  const std::string key = UnitKey(parse_fields::String(*parse, unit_field));
  const std::vector<std::string>* forms =
      measure_defs_ == nullptr || !parse_fields::Has(*measure_defs_, key)
          ? nullptr
          : typed_params::StringList(*measure_defs_, key);
  const size_t index = singular ? 0 : 1;
  if (forms == nullptr || forms->size() <= index) {
    AddWords(utterance, token, prefix);
    TAVO_WARN("Params does not contain a definition for measure \"%s\"",
              key.c_str());
    return;
  }
  const std::string& unit = (*forms)[index];
  const std::string joined = prefix + unit;
  if (!prefix.empty() && HasPron(joined)) {
    AddWords(utterance, token, joined);
  } else {
    AddWords(utterance, token, prefix);
    AddWords(utterance, token, unit);
  }
}

void VerbalizeEn::VerbalizeLetterSequence(LinguisticUtterance* utterance,
                                          LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  std::string letters;
  if (parse == nullptr ||
      !parse_fields::RequiredString(*token, *parse, "letters", &letters)) {
    return;
  }
  const std::vector<std::string> characters =
      Utf8UnicodeConverter::Utf8StringToVector(string_utils::ToLower(letters));
  if (characters.empty()) return;
  const bool plural = !parse_fields::String(*parse, "plural").empty();
  std::string words;
  for (size_t i = 0; i + 1 < characters.size(); ++i) {
    words += characters[i] + "_letter ";
  }
  // Only the last letter carries the plural: "AB" with a non-empty plural gives "a_letter
  // b's_letter".
  words += characters.back() + (plural ? "'s_letter" : "_letter");
  AddWords(utterance, token, words);
}

// Single ASCII digits are spoken as cardinals and every other character through verbatim_map_. A
// character missing from the map is warned about and skipped, and each word ends with a space.
std::string VerbalizeEn::Spell(const std::string& text) const {
  std::string words;
  for (const std::string& c : Utf8UnicodeConverter::Utf8StringToVector(text)) {
    if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') {
      words += Cardinal(c[0] - '0', false) + " ";
      continue;
    }
    const auto found = verbatim_map_.find(c);
    if (found == verbatim_map_.end()) {
      TAVO_WARN("Failed to find verbatim rule for character %s", c.c_str());
    } else {
      words += found->second + " ";
    }
  }
  return words;
}

void VerbalizeEn::VerbalizeScore(LinguisticUtterance* utterance,
                                 LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  int32_t scores[2];
  if (parse == nullptr || !parse_fields::Int32(*parse, "score1", &scores[0]) ||
      !parse_fields::Int32(*parse, "score2", &scores[1])) {
    return;
  }
  std::string words[2];
  for (int i = 0; i < 2; ++i) {
    // A zero score is "nil", so 2-0 becomes "two to nil". Both scores must parse or nothing is
    // spoken.
    words[i] = scores[i] == 0 ? "nil" : Cardinal(scores[i], false);
  }
  AddWords(utterance, token, words[0] + " to " + words[1]);
}

// Only the connector word is spoken for the range; nothing is added when the parse or connector is
// missing.
void VerbalizeEn::VerbalizeRange(LinguisticUtterance* utterance,
                                 LinguisticItem* token) const {
  const TreeMap* parse = parse_fields::Of(*token);
  std::string connector;
  if (parse != nullptr &&
      parse_fields::RequiredString(*token, *parse, "connector", &connector)) {
    AddWords(utterance, token, connector);
  }
}

void VerbalizeEn::VerbalizeElectronic(LinguisticUtterance* /*utterance*/,
                                      LinguisticItem* /*token*/) const {}

}  // namespace tavo
}  // namespace speech
