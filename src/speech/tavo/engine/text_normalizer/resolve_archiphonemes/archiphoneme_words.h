// What the French archiphoneme modules share: their parameters under
// "phone_defs.archiphonemes", the pronunciation of a word (its own "pron",
// else the request lexicon's, else the voice lexicon's), and single
// characters of a pronunciation compared with configured symbols.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_ARCHIPHONEME_WORDS_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_ARCHIPHONEME_WORDS_H_

#include <set>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace tavo {

// The string at "phone_defs.archiphonemes.<leaf>"; false, after the error
// `missing` (or one naming the wrong kind), when it is not there.
bool ReadArchiphonemeString(const TreeMap* params, const std::string& leaf,
                            const char* missing, std::string* value);
// The list of strings there, added to `set`; false as above.
bool ReadArchiphonemeSet(const TreeMap* params, const std::string& leaf,
                         const char* missing, std::set<std::string>* set);

// How a module reports a word without "variant".
enum class MissingVariant {
  kError,       // Error "Missing variant_id for %s. Setting it to 0."
  kQuotedWarn,  // Warn "Missing variant_id for \"%s\". Setting it to 0."
};

// The pronunciation of `word`: its string "pron" when it has one, else the
// one under its "name" and "variant" ("0" when missing, reported as
// `missing`; prefixed by `qualifier`) in the request lexicon, else in the
// voice lexicon. False, after an error, for a word without a name or one in
// no lexicon.
bool WordPronunciation(const LinguisticItem& word, const Lexicon* voice,
                       const CombinedLexicon& request,
                       const std::string& qualifier, MissingVariant missing,
                       std::string* pron);

// The word's string "pron", or null.
const std::string* StoredPron(const LinguisticItem* word);
// Whether the one character `c` equals the whole of `symbol`.
inline bool CharIs(char c, const std::string& symbol) {
  return symbol.size() == 1 && symbol[0] == c;
}
// Whether the one character `c` is an entry of `set`.
inline bool CharIn(char c, const std::set<std::string>& set) {
  return set.count(std::string(1, c)) != 0;
}

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_ARCHIPHONEMES_ARCHIPHONEME_WORDS_H_
