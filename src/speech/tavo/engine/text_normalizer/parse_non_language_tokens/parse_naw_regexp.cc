/*
 * Turns the texts captured by regular-expression groups, stored in a token's "re_match", into
 * typed values in the token's "parse" map, and then completes the token according to its semiotic
 * class. Setup reads the "text_norm.parse_naw_re" block once. From it Setup builds sets of group
 * names for each value type, index tables, key-to-value lookup maps, the thousands separators and
 * the word ids accepted around ranges. Run, which only reads that state, walks every token with a
 * map-valued "re_match". It converts each string group in sorted name order through ConvertEntry,
 * then applies at most one class step: roman numeral, telephone, range, money or words. Setup must
 * succeed before Run; otherwise every set and map is empty and each group is stored as plain text.
 */
#include "speech/tavo/engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/token_features.h"

namespace speech {
namespace tavo {
namespace {

using token_features::SetInt;
using token_features::ToInt32;
using token_features::ToInt64;

// The longest amount of money, in digits, that scaling may produce: more
// would not fit a 64-bit integer.
const size_t kMaxMoneyDigits = 19;

// A missing key leaves the set as it was, and duplicate names collapse into one.
void InsertAll(const TreeMap& block, const char* key,
               std::set<std::string>* names) {
  const std::vector<std::string>* list = typed_params::StringList(block, key);
  if (list != nullptr) names->insert(list->begin(), list->end());
}

// Counts only the zeros at the start of the text. For example "007" gives 2, "000" gives 3 and ""
// gives 0.
size_t LeadingZeros(const std::string& text) {
  size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '0') ++zeros;
  return zeros;
}

// The nested map `key` of `parse` holding "number" and "zeros".
void SetLeadingZeroInt(TreeMap* parse, const std::string& key,
                       const std::string& digits, int64_t zeros) {
  // Writes "number" and "zeros" into the nested map. For "007" that is number 7 and zeros 2; for
  // "000" it is number 0 and zeros 3, with no adjustment for an all-zero text.
  TreeMap* value = token_features::Map(parse, key);
  SetInt(value, "number", ToInt64(digits));
  SetInt(value, "zeros", zeros);
}

// A missing neighbour counts as having no type, which makes CheckRange reject the range.
bool HasType(const LinguisticItem* token) {
  return token != nullptr && token->contains("type");
}

}  // namespace

// Every list in the block is optional. A table or pair type without its lists, or a pair whose key
// and value lists differ in length, makes Setup fail at the first such name after one logged
// error.
bool ParseNAWRegexp::Setup() {
  const TreeMap* block =
      params_ == nullptr
          ? nullptr
          : typed_params::Map(*params_, "text_norm.parse_naw_re");
  if (block == nullptr) {
    TAVO_ERROR(
        "Error - params does not contain \"text_norm\".\"parse_naw_re\"\n");
    return false;
  }
  InsertAll(*block, "subexp_int_type", &subexp_int_types_);
  InsertAll(*block, "subexp_leading_zero_int_type",
            &subexp_leading_zero_int_types_);
  InsertAll(*block, "subexp_float_type", &subexp_float_types_);
  InsertAll(*block, "subexp_bool_type", &subexp_bool_types_);
  const std::vector<std::string>* tables =
      typed_params::StringList(*block, "subexp_table_type");
  if (tables != nullptr) {
    for (const std::string& name : *tables) {
      const std::vector<std::string>* list =
          typed_params::StringList(*block, name + "_table");
      if (list == nullptr) {
        TAVO_ERROR(
            "String pair lookup \"text_norm.parse_naw_re.%s_table\"does not "
            "exist for table-lookup type",
            name.c_str());
        return false;
      }
      // A string listed twice keeps its last position: "a b a" maps "a" to 2.
      StringHashMap<int> table;
      for (size_t i = 0; i < list->size(); ++i) {
        table[(*list)[i]] = static_cast<int>(i);
      }
      subexp_tables_[name] = std::move(table);
    }
  }
  const std::vector<std::string>* pairs =
      typed_params::StringList(*block, "subexp_pair_type");
  if (pairs != nullptr) {
    for (const std::string& name : *pairs) {
      const std::vector<std::string>* keys =
          typed_params::StringList(*block, name + "_key");
      if (keys == nullptr) {
        TAVO_ERROR(
            "String pair lookup \"text_norm.parse_naw_re.%s_key\" does not "
            "exist for pair-lookup type",
            name.c_str());
        return false;
      }
      const std::vector<std::string>* values =
          typed_params::StringList(*block, name + "_value");
      if (values == nullptr) {
        TAVO_ERROR(
            "String pair lookup \"text_norm.parse_naw_re.%s_value\" does not "
            "exist for pair-lookup type",
            name.c_str());
        return false;
      }
      if (keys->size() != values->size()) {
        TAVO_ERROR(
            "String pair lookup \"text_norm.parse_naw_re.%s_key\" size does "
            "not match \"text_norm.parse_naw_re.%s_value\" (%d vs %d)",
            name.c_str(), name.c_str(), static_cast<int>(keys->size()),
            static_cast<int>(values->size()));
        return false;
      }
      StringHashMap<std::string> pair;
      // A repeated key keeps its last value.
      for (size_t i = 0; i < keys->size(); ++i) pair[(*keys)[i]] = (*values)[i];
      subexp_pairs_[name] = std::move(pair);
    }
  }
  // If "thou_sep" is absent or is not a string, thou_sep_ stays empty and the integer conversion
  // removes no characters.
  if (block->contains("thou_sep")) {
    const std::string* separators = typed_params::String(*block, "thou_sep");
    if (separators != nullptr) thou_sep_ = *separators;
  }
  InsertAll(*block, "acceptable_range_wordids", &acceptable_range_wordids_);
  // Only upper-case letters are listed, so a lower-case numeral such as "xiv" fails to convert.
  roman_values_ = {{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                   {'C', 100}, {'D', 500}, {'M', 1000}};
  return true;
}

// A group is converted in this order: a pair lookup, first on the exact text and then on the
// lower-cased text, where a hit replaces the text and ends the conversion unless the group also
// has a table. Next comes a table lookup on the lower-cased text, where a hit stores the index.
// Last, the type conversion runs. For example "Million" matches only in lower case and becomes
// "6".
void ParseNAWRegexp::ConvertEntry(const std::string& name, std::string text,
                                  TreeMap* parse) const {
  const bool has_table = subexp_tables_.count(name) > 0;
  const auto pair = subexp_pairs_.find(name);
  if (pair != subexp_pairs_.end()) {
    auto found = pair->second.find(text);
    if (found != pair->second.end()) {
      parse->set_val(name, new Val(found->second));
      text = found->second;
      if (!has_table) return;
    }
    // When the exact lookup already matched and the group also has a table, this second lookup is
    // made on the mapped value rather than on the original text.
    found = pair->second.find(string_utils::ToLower(text));
    if (found != pair->second.end()) {
      parse->set_val(name, new Val(found->second));
      text = found->second;
      if (!has_table) return;
    }
  }
  if (has_table) {
    const StringHashMap<int>& table = subexp_tables_.at(name);
    const auto found = table.find(string_utils::ToLower(text));
    if (found != table.end()) {
      SetInt(parse, name, found->second);
      return;
    }
    // The 0 written for a text missing from the table is a placeholder. Whatever the type branch
    // below writes replaces it, and a group with no type falls through to the text itself, which
    // is how "Dec" stays "Dec".
    SetInt(parse, name, 0);
  }
  if (subexp_int_types_.count(name) > 0) {
    std::string digits;
    // Every character found in thou_sep_ is dropped wherever it appears, so "12,345" becomes 12345
    // when the separators include a comma.
    for (char c : text) {
      if (thou_sep_.find(c) == std::string::npos) digits += c;
    }
    SetInt(parse, name, ToInt64(digits));
  } else if (subexp_leading_zero_int_types_.count(name) > 0) {
    // An empty capture leaves no value at all for a leading-zero group, which ScaleMoney later
    // sees as having no minor part.
    if (text.empty()) return;
    SetLeadingZeroInt(parse, name, text,
                      static_cast<int64_t>(LeadingZeros(text)));
  } else if (subexp_float_types_.count(name) > 0) {
    // strtof yields 0 when the text does not start with a number.
    parse->set_val(name, new Val(std::strtof(text.c_str(), nullptr)));
  } else if (subexp_bool_types_.count(name) > 0) {
    // A bool group records only whether its group captured any text, so an empty "pm" gives false.
    parse->set_val(name, new Val(!text.empty()));
  } else {
    parse->set_val(name, new Val(text));
  }
}

// Everything from the first "'s" on is cut off, and that cut is what sets "possessive". A letter
// is subtracted when the next letter is worth more. For example XIV is 10 - 1 + 5 = 14, and
// MCMXCIV is 1000 - 100 + 1000 - 10 + 100 - 1 + 5 = 1994.
void ParseNAWRegexp::ConvertRoman(const std::string& semiotic_class,
                                  LinguisticItem* token, TreeMap* parse) const {
  const std::string text = token_features::String(*parse, "roman_numeral");
  const size_t possessive = text.find("'s");
  const std::string numeral = text.substr(0, possessive);
  // Summed in 64 bits; a numeral past the 32-bit range is not a number.
  int64_t sum = 0;
  for (size_t i = 0; i < numeral.size(); ++i) {
    const auto value = roman_values_.find(numeral[i]);
    const auto next = i + 1 < numeral.size()
                          ? roman_values_.find(numeral[i + 1])
                          : roman_values_.end();
    // Any character without a value, such as a lower-case letter, logs an error and leaves the
    // token untouched, so its class keeps the "_roman" suffix.
    if (value == roman_values_.end()) {
      TAVO_ERROR("Error in converting Roman numeral '%s'.", numeral.c_str());
      return;
    }
    sum += next != roman_values_.end() && next->second > value->second
               ? -value->second
               : value->second;
  }
  // 2,200,000 Ms sum to 2.2e9, which is past INT32_MAX, so the numeral is refused. 20,000 Ms sum
  // to 2e7 and fit.
  if (sum > INT32_MAX || sum < INT32_MIN) {
    TAVO_ERROR("Error in converting Roman numeral '%s'.", numeral.c_str());
    return;
  }
  // "date_roman" becomes "date" and stores "year"; "cardinal_roman" and "ordinal_roman" drop their
  // suffix and store "number".
  const std::string base =
      semiotic_class.substr(0, semiotic_class.find("_roman"));
  token->set("semiotic_class", base);
  SetInt(parse, base == "date" ? "year" : "number", sum);
  parse->set_val("possessive", new Val(possessive != std::string::npos));
}

// Each maximal run of digits becomes part.N, numbered from 0, and everything else separates runs.
// "(0)20-7946 0018" gives 0, 20, 7946 and 18, with zeros 0, 0, 0 and 2.
void ParseNAWRegexp::SplitTelephone(TreeMap* parse) const {
  const std::string text = token_features::String(*parse, "phone_number");
  TreeMap* part = token_features::Map(parse, "part");
  int group = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const std::string run = text.substr(i, end - i);
    const int64_t number = ToInt64(run);
    int64_t zeros = static_cast<int64_t>(LeadingZeros(run));
    // In a run of only zeros the value itself already says one zero, so "0" counts zero leading
    // zeros and forty zeros count 39.
    if (number == 0) --zeros;
    TreeMap* entry = part->add(std::to_string(group++));
    SetInt(entry, "number", number);
    SetInt(entry, "zeros", zeros);
    i = end;
  }
  // If the text has no digits, "part" stays an empty map and an error is logged.
  if (group == 0) {
    TAVO_ERROR("Failed to convert phone number '%s'.", text.c_str());
  }
}

// A range stays NAW in only two cases. Either both neighbours are WORDs whose wordids are both in
// acceptable_range_wordids_, or both are NAWs of the same class other than "lseq", either both or
// neither of which holds "re_match.roman_numeral". Any other neighbourhood, including a neighbour
// without "type", turns the connector into punctuation.
void ParseNAWRegexp::CheckRange(LinguisticItem* token) const {
  const LinguisticItem* prev = token->prev();
  const LinguisticItem* next = token->next();
  bool accepted = false;
  if (HasType(prev) && HasType(next)) {
    const std::string prev_type = token_features::String(*prev, "type");
    const std::string next_type = token_features::String(*next, "type");
    if (prev_type == "WORD" && next_type == "WORD") {
      accepted = prev->contains("wordid") && next->contains("wordid") &&
                 acceptable_range_wordids_.count(
                     token_features::String(*prev, "wordid")) > 0 &&
                 acceptable_range_wordids_.count(
                     token_features::String(*next, "wordid")) > 0;
    } else if (prev_type == "NAW" && next_type == "NAW" &&
               prev->contains("semiotic_class") &&
               next->contains("semiotic_class")) {
      const std::string prev_class =
          token_features::String(*prev, "semiotic_class");
      accepted =
          prev_class == token_features::String(*next, "semiotic_class") &&
          prev_class != "lseq" &&
          prev->dot_contains("re_match.roman_numeral") ==
              next->dot_contains("re_match.roman_numeral");
    }
  }
  if (accepted) return;
  token->set("type", "PUNCT");
  Val* semiotic_class = (*token)["semiotic_class"];
  token->erase("semiotic_class");
  delete semiotic_class;
}

// "quantity", already mapped by its pair lookup, is the number of zeros to append. "major" is
// clamped to the 32-bit range before it is written out as digits.
void ParseNAWRegexp::ScaleMoney(TreeMap* parse) const {
  int64_t zeros = ToInt32(token_features::String(*parse, "quantity"));
  std::string digits;
  int64_t major = 0;
  if (parse->contains("major") && typed_params::Int(*parse, "major", &major)) {
    digits = std::to_string(major > INT32_MAX   ? INT32_MAX
                            : major < INT32_MIN ? INT32_MIN
                                                : major);
  }
  std::string minor_text;
  const bool has_minor = parse->contains("minor");
  // The minor part's leading zeros, bounded to 0 through 64, come before its number. The digits of
  // the minor part then use up that many of the quantity's zeros.
  if (has_minor) {
    const Val* minor = (*parse)["minor"];
    if (minor->type == Val::FEATS && minor->tmval != nullptr) {
      int64_t minor_zeros = 0;
      int64_t minor_number = 0;
      if (typed_params::Int(*minor->tmval, "zeros", &minor_zeros)) {
        minor_text.append(static_cast<size_t>(std::max<int64_t>(
                              0, std::min<int64_t>(minor_zeros, 64))),
                          '0');
      }
      if (typed_params::Int(*minor->tmval, "number", &minor_number)) {
        minor_text += std::to_string(ToInt32(std::to_string(minor_number)));
      }
    }
  }
  // For major 3, minor "5" and quantity 6, the digits are "3" + "5" + "00000" = 3500000. For major
  // 12, minor "1234567" and quantity 6, the seven minor digits leave zeros at 0, giving 121234567.
  zeros -= static_cast<int64_t>(minor_text.size());
  if (zeros < 0) zeros = 0;
  // With quantity 30, major "12" and minor "5", the total is 2 + 1 + 29 = 32 digits, which exceeds
  // 19. The parse is then left exactly as converted, with "minor" still present.
  if (digits.size() + minor_text.size() + static_cast<size_t>(zeros) >
      kMaxMoneyDigits) {
    TAVO_WARN("Amount of money too large to scale: left as written");
    return;
  }
  digits += minor_text;
  digits.append(static_cast<size_t>(zeros), '0');
  // The minor part has been folded into "major", so it is removed from the parse.
  if (has_minor) {
    Val* minor = (*parse)["minor"];
    parse->erase("minor");
    delete minor;
  }
  SetInt(parse, "major", ToInt64(digits));
}

bool ParseNAWRegexp::Run(SynthesisOutput* output) const {
  // Without an output or an utterance there are no tokens to parse, and Run still reports success.
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* token = output->utterance_->tokens().head();
       token != nullptr; token = token->next()) {
    if (!token->contains("re_match")) continue;
    const Val* re_match_val = (*token)["re_match"];
    if (re_match_val->type != Val::FEATS || re_match_val->tmval == nullptr) {
      continue;
    }
    const TreeMap& re_match = *re_match_val->tmval;
    TreeMap* parse = token_features::Map(token, "parse");
    // Groups are converted in sorted name order. A group whose value is not a string is skipped.
    for (const std::string& name : typed_params::SortedKeys(re_match)) {
      const Val* value = re_match[name];
      if (value->type != Val::STRING) continue;
      ConvertEntry(name, *value->sval, parse);
    }
    const std::string semiotic_class =
        token_features::String(*token, "semiotic_class");
    // Each token gets at most one class step, chosen by its class. Each step also needs its own
    // input: a converted "roman_numeral", a "phone_number", a "connector" in "re_match", a
    // non-empty "quantity", or "wordids".
    if ((semiotic_class == "cardinal_roman" ||
         semiotic_class == "ordinal_roman" || semiotic_class == "date_roman") &&
        parse->contains("roman_numeral")) {
      ConvertRoman(semiotic_class, token, parse);
    } else if (semiotic_class == "telephone" &&
               parse->contains("phone_number")) {
      SplitTelephone(parse);
    } else if (semiotic_class == "range" && re_match.contains("connector")) {
      CheckRange(token);
    } else if (semiotic_class == "money" &&
               !token_features::String(*parse, "quantity").empty()) {
      ScaleMoney(parse);
    } else if (semiotic_class == "words" && parse->contains("wordids")) {
      token->set("type", "WORD");
      token->set("wordid", token_features::String(*parse, "wordids"));
    }
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
