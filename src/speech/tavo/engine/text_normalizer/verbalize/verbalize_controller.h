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
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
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

  // Turns the tokens of the request's utterance into word items: words by
  // lexicon look-up, punctuation as pauses, classified tokens through the
  // operation of their class. Then marks alternatives, builds the phrase
  // stream and removes words that no lexicon knows. False only when a plain
  // word has no lexicon entry.
  bool Run(SynthesisOutput* output) const override;

  // Appends one word item per word id of `word_string` (split at spaces) as
  // daughters of `token`, each named by its id and typed as the token. The
  // last word made, or null when the string holds no id.
  LinguisticItem* AddWords(LinguisticUtterance* utterance,
                           LinguisticItem* token,
                           const std::string& word_string) const;

  // Whether the token is a proper name: not the first token, and its name
  // starts with A-Z and holds no other A-Z.
  bool IsProper(const LinguisticItem& token) const;

  // The per-class operations: each adds the words of the token.
  virtual void VerbalizeDigits(LinguisticUtterance* utterance,
                               LinguisticItem* token, bool flag) const = 0;
  virtual void VerbalizeCardinal(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool flag) const = 0;
  virtual void VerbalizeDecimal(LinguisticUtterance* utterance,
                                LinguisticItem* token) const = 0;
  virtual void VerbalizeOrdinal(LinguisticUtterance* utterance,
                                LinguisticItem* token) const = 0;
  virtual void VerbalizeMeasure(LinguisticUtterance* utterance,
                                LinguisticItem* token) const = 0;
  virtual void VerbalizePercentage(LinguisticUtterance* utterance,
                                   LinguisticItem* token) const = 0;
  virtual void VerbalizeElectronic(LinguisticUtterance* utterance,
                                   LinguisticItem* token) const = 0;
  virtual void VerbalizeScore(LinguisticUtterance* utterance,
                              LinguisticItem* token) const = 0;
  virtual void VerbalizeDate(LinguisticUtterance* utterance,
                             LinguisticItem* token) const = 0;
  virtual void VerbalizeTime(LinguisticUtterance* utterance,
                             LinguisticItem* token) const = 0;
  virtual void VerbalizeFraction(LinguisticUtterance* utterance,
                                 LinguisticItem* token) const = 0;
  virtual void VerbalizeLetterSequence(LinguisticUtterance* utterance,
                                       LinguisticItem* token) const = 0;
  virtual void VerbalizeMoney(LinguisticUtterance* utterance,
                              LinguisticItem* token) const = 0;
  // Ranges have no words in the controller itself (an error is logged).
  virtual void VerbalizeRange(LinguisticUtterance* utterance,
                              LinguisticItem* token) const;
  virtual void VerbalizeTelephoneNumber(LinguisticUtterance* utterance,
                                        LinguisticItem* token) const = 0;
  // Spells the parse field "verbatim" character by character.
  virtual void VerbalizeVerbatim(LinguisticUtterance* utterance,
                                 LinguisticItem* token) const;

  // The currency words named by the parse field "currency" (lower-cased),
  // cut or padded to `length` entries. Without a definition: false, and
  // `length` copies of the code spelled letter by letter.
  bool GetCurrencyDef(const TreeMap& parse, int length,
                      std::vector<std::string>* definition) const;

 protected:
  // A plain word: its "wordid", else the first word id of its lowered
  // spelling in the request's lexicon or the voice lexicon. False, after an
  // error, when neither knows it.
  bool VerbalizeWord(LinguisticUtterance* utterance, LinguisticItem* token,
                     const CombinedLexicon& request_lexicon) const;
  // Calls the operation of the semiotic class.
  void Dispatch(LinguisticUtterance* utterance, LinguisticItem* token,
                const std::string& semiotic_class) const;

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
