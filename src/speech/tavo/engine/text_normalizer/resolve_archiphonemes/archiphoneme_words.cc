/*
 * Reads archiphoneme parameters from the "phone_defs.archiphonemes." block of the params and finds
 * a word's pronunciation. Both readers build the full path from a leaf and log the caller's
 * message when that path is absent. WordPronunciation prefers a pron stored on the word; otherwise
 * it looks the word up by name and variant, first in the request lexicon and then in the voice
 * lexicon.
 */
#include "speech/tavo/engine/text_normalizer/resolve_archiphonemes/archiphoneme_words.h"

#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"

namespace speech {
namespace tavo {
namespace {

const char kBlock[] = "phone_defs.archiphonemes.";

}  // namespace

bool ReadArchiphonemeString(const TreeMap* params, const std::string& leaf,
                            const char* missing, std::string* value) {
  // A leaf "schwa" reads "phone_defs.archiphonemes.schwa".
  const std::string path = kBlock + leaf;
  if (params == nullptr || !params->dot_contains(path)) {
    TAVO_ERROR("%s", missing);
    return false;
  }
  const std::string* found = typed_params::String(*params, path);
  // If the path is present but holds no string, the result is false and `value` is left untouched.
  if (found == nullptr) return false;
  *value = *found;
  return true;
}

bool ReadArchiphonemeSet(const TreeMap* params, const std::string& leaf,
                         const char* missing, std::set<std::string>* set) {
  const std::string path = kBlock + leaf;
  if (params == nullptr || !params->dot_contains(path)) {
    TAVO_ERROR("%s", missing);
    return false;
  }
  return ReadStringSet(*params, path, set);
}

bool WordPronunciation(const LinguisticItem& word, const Lexicon* voice,
                       const CombinedLexicon& request,
                       const std::string& qualifier, MissingVariant missing,
                       std::string* pron) {
  const std::string* own = StoredPron(&word);
  if (own != nullptr) {
    *pron = *own;
    return true;
  }
  const std::string* name = WordName(word);
  if (name == nullptr) return false;
  // Only a string "variant" counts; any other kind falls back to "0", like a missing one.
  const Val* stored = typed_params::FindQuiet(word, "variant", Val::STRING);
  std::string variant = "0";
  if (stored != nullptr) {
    variant = *stored->sval;
  } else if (missing == MissingVariant::kError) {
    Logger::Error("Missing variant_id for %s. Setting it to 0.", name->c_str());
  } else {
    Logger::Warn("Missing variant_id for \"%s\". Setting it to 0.",
                 name->c_str());
  }
  // The qualifier goes in front, so qualifier "fr." with variant "0" looks up "fr.0".
  variant = qualifier + variant;
  *pron = request.PronMap(*name, variant);
  // An empty result means not found, so the voice lexicon is tried only then, and only when there
  // is one.
  if (pron->empty() && voice != nullptr) *pron = voice->PronMap(*name, variant);
  if (pron->empty()) {
    Logger::Error(
        "%s is not in any lexicon. Hence, it does not have a pronunciation",
        name->c_str());
    return false;
  }
  return true;
}

const std::string* StoredPron(const LinguisticItem* word) {
  if (word == nullptr) return nullptr;
  const Val* pron = typed_params::FindQuiet(*word, "pron", Val::STRING);
  return pron == nullptr ? nullptr : pron->sval;
}

}  // namespace tavo
}  // namespace speech
