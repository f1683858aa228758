// The English test voice of the verbalizer's tests and benchmark: the
// "text_norm.verbalize.en" definitions, a chain of classification and
// parsing modules before the verbalizer, and a lexicon built in memory from
// the verbalizer's literal word ids
// (testdata/text_norm/english_verbalizer_word_ids.txt), the number
// grammar's words and the words of the definitions.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_FIXTURE_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_FIXTURE_H_

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/text_normalizer/classify_tokens/classify_test_util.h"

namespace speech {
namespace tavo {
namespace verbalize_en_fixture {

// The definitions, in the parameter file syntax.
inline const char kDefinitions[] =
    "language \"en-us\" ; language_code \"en\" ; "
    "text_norm.verbalize.en.measure.gram { \"gram\" \"grams\" } ; "
    "text_norm.verbalize.en.measure.square_meter "
    "{ \"square meter\" \"square meters\" } ; "
    "text_norm.verbalize.en.measure.hour { \"hour\" \"hours\" } ; "
    "text_norm.verbalize.en.measure.foot { \"foot\" } ; "
    "text_norm.verbalize.en.currency.usd "
    "{ \"u_letter s_letter\" \"dollar\" \"dollars\" \"cent\" \"cents\" } ; "
    "text_norm.verbalize.en.phrase_punct { \",\" \".\" \"!\" \"?\" } ; "
    "text_norm.verbalize.en.phrase_punct_spaced { \"-\" } ; "
    "text_norm.verbalize.en.negative_number_wordid \"minus\" ; "
    "text_norm.verbalize.en.verbatim_spellings "
    "{ \"a\" \"e\" \"s\" \"t\" \"&\" \"\xc3\xa9\" } ; "
    "text_norm.verbalize.en.verbatim_wordids "
    "{ \"a_letter\" \"e_letter\" \"s_letter\" \"t_letter\" \"and\" "
    "\"e_letter\" } ; "
    "text_norm.verbalize.en.date.months { \"none\" \"january\" \"february\" "
    "\"march\" \"april\" \"may\" \"june\" \"july\" \"august\" \"september\" "
    "\"october\" \"november\" \"december\" } ;";

// The chain and the classes of an English voice: US dates, dollars and
// cardinals.
inline const char kChain[] =
    "text_norm.modules { \"ClassifyTokensBasic\" \"ClassifyNAWRegexp\" "
    "\"ParseNAWRegexp\" \"VerbalizeEn\" } ; "
    "text_norm.encoding \"C.UTF-8\" ; "
    "text_norm.class_regexp.regexp_ids { \"date_us\" \"money\" \"cardinal\" } "
    "; "
    "text_norm.class_regexp.date_us.regexps "
    "{ \"([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\" } ; "
    "text_norm.class_regexp.date_us.subexps { \"month\" \"day\" \"year\" } ; "
    "text_norm.class_regexp.date_us.semiotic_class \"date\" ; "
    "text_norm.class_regexp.money.regexps "
    "{ \"([$])([0-9][0-9,]*)(?:[.]([0-9]+))?\" } ; "
    "text_norm.class_regexp.money.subexps { \"currency\" \"major\" \"minor\" } "
    "; "
    "text_norm.class_regexp.cardinal.regexps { \"([0-9][0-9,]*)\" } ; "
    "text_norm.class_regexp.cardinal.subexps { \"number\" } ; "
    "text_norm.parse_naw_re.subexp_int_type { \"number\" \"month\" \"day\" "
    "\"year\" \"major\" } ; "
    "text_norm.parse_naw_re.subexp_leading_zero_int_type { \"minor\" } ; "
    "text_norm.parse_naw_re.subexp_pair_type { \"currency\" } ; "
    "text_norm.parse_naw_re.currency_key { \"$\" } ; "
    "text_norm.parse_naw_re.currency_value { \"usd\" } ; "
    "text_norm.parse_naw_re.thou_sep \",\" ;";

// Words the definitions and the tests' parses bring.
inline const char* const kDataWords[] = {
    "dollar",    "dollars",  "cent",     "cents",    "gram",    "grams",
    "square",    "meter",    "meters",   "hour",     "foot",    "kilo",
    "mega",      "kilogram", "minus",    "none",     "january", "february",
    "march",     "april",    "may",      "june",     "july",    "august",
    "september", "october",  "november", "december", "monday",  "five's",
    "third's",   "on",       "it",       "cost"};

// The lines of the word-id list at `path` (empty when it cannot be read).
inline std::vector<std::string> ReadWordIds(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> ids;
  for (std::string line; std::getline(in, line);) ids.push_back(line);
  return ids;
}

// The words of the number grammar.
inline std::vector<std::string> GrammarWords() {
  std::vector<std::string> words = {
      "zero",    "one",     "two",       "three",       "four",
      "five",    "six",     "seven",     "eight",       "nine",
      "ten",     "eleven",  "twelve",    "thirteen",    "fourteen",
      "fifteen", "sixteen", "seventeen", "eighteen",    "nineteen",
      "twenty",  "thirty",  "forty",     "fifty",       "sixty",
      "seventy", "eighty",  "ninety",    "hundred",     "thousand",
      "million", "billion", "trillion",  "quadrillion", "quintillion",
      "and"};
  // Each word's plural, as the last word of a plural number name.
  const size_t count = words.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    const std::string& word = words[i];
    if (word.back() == 'y') {
      words.push_back(word.substr(0, word.size() - 1) + "ies");
    } else if (word.back() == 'x') {
      words.push_back(word + "es");
    } else {
      words.push_back(word + "s");
    }
  }
  return words;
}

// A lexicon of the word ids, the grammar's words and the definitions'
// words, each spelled as itself and pronounced in "en-us".
inline std::unique_ptr<CombinedLexicon> MakeLexicon(
    const std::vector<std::string>& word_ids) {
  std::set<std::string> ids(word_ids.begin(), word_ids.end());
  for (const std::string& id : GrammarWords()) ids.insert(id);
  for (const char* id : kDataWords) ids.insert(id);
  std::vector<classify_test::Entry> entries;
  for (const std::string& id : ids) {
    entries.push_back({id.c_str(), id.c_str(), "en-us"});
  }
  auto lexicon = std::make_unique<CombinedLexicon>();
  classify_test::Fill(entries, lexicon.get());
  return lexicon;
}

}  // namespace verbalize_en_fixture
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_EN_FIXTURE_H_
