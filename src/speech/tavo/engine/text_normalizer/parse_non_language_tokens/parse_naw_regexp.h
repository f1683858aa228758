// ParseNAWRegexp: turns the group texts that the regular-expression
// classifier left in a token's "re_match" into typed "parse" values
// (integers with thousands separators removed, integers with their leading
// zeros, floats, bools, table positions, looked-up strings), then completes
// the token by its class: roman numerals are evaluated, telephone numbers
// cut into digit groups, ranges checked against their neighbours, amounts
// of money scaled by their quantity and word lists made words.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NAW_REGEXP_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NAW_REGEXP_H_

#include <set>
#include <string>
#include <unordered_map>

#include "speech/tavo/engine/common/core/string_hash_map.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ParseNAWRegexp : public TextNormalizerModule {
 public:
  ParseNAWRegexp(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads "text_norm.parse_naw_re"; false after one logged error.
  bool Setup() override;
  // Parses every token with "re_match"; always true.
  bool Run(SynthesisOutput* output) const override;

 private:
  // Step A: one group text into its parse value.
  void ConvertEntry(const std::string& name, std::string text,
                    TreeMap* parse) const;
  // Step B, by semiotic class.
  void ConvertRoman(const std::string& semiotic_class, LinguisticItem* token,
                    TreeMap* parse) const;
  void SplitTelephone(TreeMap* parse) const;
  void CheckRange(LinguisticItem* token) const;
  void ScaleMoney(TreeMap* parse) const;

  std::set<std::string> subexp_int_types_;
  std::set<std::string> subexp_leading_zero_int_types_;
  std::set<std::string> subexp_float_types_;
  std::set<std::string> subexp_bool_types_;
  StringHashMap<StringHashMap<int>> subexp_tables_;
  StringHashMap<StringHashMap<std::string>> subexp_pairs_;
  std::string thou_sep_;
  std::set<std::string> acceptable_range_wordids_;
  std::unordered_map<char, int> roman_values_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NAW_REGEXP_H_
