/*
 * Holds readers that text-normaliser modules share: the string name of a word item, whether a word
 * is the pause "sil", string lists and sets from the voice parameters, and the qualifier for
 * variant ids. Each read goes through typed_params. A quiet lookup is used first, and a missing or
 * wrongly typed value is logged only where that is an error for the caller.
 */
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {

const std::string* WordName(const LinguisticItem& word) {
  const Val* name = typed_params::FindQuiet(word, "name", Val::STRING);
  if (name == nullptr) {
    // The whole item is printed, so the log shows which word had no name.
    Logger::Error("Word without a name skipped: %s", word.ToString().c_str());
    return nullptr;
  }
  return name->sval;
}

bool IsPauseWord(const LinguisticItem* word) {
  if (word == nullptr) return false;
  const Val* name = typed_params::FindQuiet(*word, "name", Val::STRING);
  return name != nullptr && *name->sval == "sil";
}

const std::vector<std::string>* StringListParam(const TreeMap& params,
                                                const std::string& path) {
  const Val* list = typed_params::FindQuiet(params, path, Val::STRING_LIST);
  if (list != nullptr) return list->svval;
  const Val* other = typed_params::FindQuiet(params, path, Val::VAL_LIST);
  // An empty list of untyped values is accepted as an empty list of strings. A non-empty one falls
  // through to the error below.
  if (other != nullptr && other->Vvval->empty()) {
    // This vector is made once and never deleted, so the returned pointer stays valid for every
    // caller.
    static const std::vector<std::string>* const kEmpty =
        new std::vector<std::string>;
    return kEmpty;
  }
  // Logs a value of another kind; silent when missing.
  typed_params::Find(params, path, Val::STRING_LIST);
  return nullptr;
}

bool ReadStringSet(const TreeMap& params, const std::string& path,
                   std::set<std::string>* set) {
  const std::vector<std::string>* list = StringListParam(params, path);
  if (list == nullptr) return false;
  // The strings are added to what the set already holds, and duplicates collapse.
  set->insert(list->begin(), list->end());
  return true;
}

bool VariantQualifier(const TreeMap* params, const Lexicon* lexicon,
                      std::string* qualifier) {
  qualifier->clear();
  // No lexicon, or a lexicon that is not combined, needs no qualifier, and that is not an error.
  if (lexicon == nullptr || lexicon->type_ != Lexicon::kCombined) return true;
  const std::string* language =
      params == nullptr ? nullptr : typed_params::String(*params, "language");
  if (language == nullptr) {
    TAVO_ERROR("Parameter 'language' is needed for a combined voice lexicon");
    return false;
  }
  *qualifier = *language + ".";
  return true;
}

}  // namespace tavo
}  // namespace speech
