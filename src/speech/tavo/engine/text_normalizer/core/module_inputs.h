// Inputs that several text-normaliser modules read the same way: word ids
// of word items, lists of strings from the voice parameters, and the
// language qualifier of variant ids in a combined voice lexicon.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_MODULE_INPUTS_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_MODULE_INPUTS_H_

#include <set>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace tavo {

// The word's string "name"; null, after the error "Word without a name
// skipped: ...", when it has none or one of another kind.
const std::string* WordName(const LinguisticItem& word);

// Whether `word` is a pause word (its "name" is "sil"); false for null.
bool IsPauseWord(const LinguisticItem* word);

// The list of strings at the dotted `path` of `params` (a list written
// "{ }" counts as an empty list of strings); null when missing, and null
// after an error when it holds another kind.
const std::vector<std::string>* StringListParam(const TreeMap& params,
                                                const std::string& path);

// Adds the strings of the list at `path` to `set`; false as StringListParam.
bool ReadStringSet(const TreeMap& params, const std::string& path,
                   std::set<std::string>* set);

// The qualifier of variant ids in the voice lexicon: the parameter
// "language" and "." for a combined lexicon, "" for any other. False, after
// the error "Parameter 'language' is needed for a combined voice lexicon",
// when the lexicon is combined and "language" is not a string.
bool VariantQualifier(const TreeMap* params, const Lexicon* lexicon,
                      std::string* qualifier);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_MODULE_INPUTS_H_
