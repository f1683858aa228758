// VerbalizeController: the text-normaliser module base of the verbalizers,
// which turn classified tokens into word items. It reads the language's
// verbalization definitions from the subtree "text_norm.verbalize.<code>"
// of the voice parameters: measure and currency words, the punctuation that
// breaks phrases, the word string of the minus sign and the map that spells
// single characters.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_CONTROLLER_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_CONTROLLER_H_

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/common/i18n/utf8_case_converter.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class VerbalizeController : public TextNormalizerModule {
 public:
  // Keeps both without owning them; every definition starts empty.
  VerbalizeController(const TreeMap* params, const Lexicon* lexicon);
  ~VerbalizeController() override;

  // Reads the verbalization definitions; false after a logged error when
  // the language code, the definitions, the measure or currency words are
  // missing, or the verbatim lists differ in length.
  bool Setup() override;

  // The currency words named by the parse field "currency" (lower-cased),
  // cut or padded to `length` entries. Without a definition: false, and
  // `length` copies of the code spelled letter by letter.
  bool GetCurrencyDef(const TreeMap& parse, int length,
                      std::vector<std::string>* definition) const;

 protected:
  // Point into the parameter map; null until Setup.
  const TreeMap* currency_defs_ = nullptr;
  const TreeMap* measure_defs_ = nullptr;
  std::set<std::string> phrase_punct_;
  std::set<std::string> phrase_punct_spaced_;
  std::string negative_number_wordid_;
  // One UTF-8 character to the word string that spells it.
  std::unordered_map<std::string, std::string> verbatim_map_;
  Utf8CaseConverter case_converter_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_VERBALIZE_VERBALIZE_CONTROLLER_H_
