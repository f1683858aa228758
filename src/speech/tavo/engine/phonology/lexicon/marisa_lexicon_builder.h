// Makes a compressed lexicon from any lexicon that lists its word ids and
// spellings (a combined lexicon): codes the phones, numbers the
// pronunciations and fills the seven tries. For the build tool and tests;
// the engine only reads compressed lexicons.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_BUILDER_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_BUILDER_H_

#include <set>
#include <string>
#include <vector>

namespace speech {
namespace tavo {

class Lexicon;
class MarisaLexicon;

class MarisaLexiconBuilder {
 public:
  struct Options {
    // Store every word under its pronunciation key (the numeric word id)
    // instead of its own word id. Without it, word ids must hold a
    // character other than a digit.
    bool numeric_ids = false;
    // With `numeric_ids`: word ids kept verbatim (fixed) all the same, for
    // words that callers name directly. A spelling's word ids must be all
    // fixed or all numeric.
    std::set<std::string> fixed_ids;
    // Spellings that are valid without word ids.
    std::vector<std::string> pruned_spellings;
  };

  // The most phone symbols a compressed lexicon can code, the variant
  // separator "|" included.
  static constexpr size_t kMaxPhoneSymbols = 128;

  // Fills `target`, a newly constructed lexicon, from `source`: each
  // spelling's word ids in the order `source` returns them, every
  // pronunciation of each word. False, after an Error, when `source` holds
  // what the compressed form cannot (too many phones, a word without
  // pronunciation, the phone "|", digit-only word ids without
  // `numeric_ids` or among `fixed_ids`, a spelling with both fixed and
  // numeric word ids, colliding spelling keys).
  static bool Build(const Lexicon& source, const Options& options,
                    MarisaLexicon* target);
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_LEXICON_MARISA_LEXICON_BUILDER_H_
