#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

// Indices are 16-bit signed: a map numbers at most this many names.
constexpr size_t kMaxNames = 32768;

// Each attribute map's own name and the key of its list under "features",
// in the order of LinguisticAttributes::Attribute.
const struct {
  const char* map_name;
  const char* key;
} kAttributes[LinguisticAttributes::kNumAttributes] = {
    {"stress", "stress"},
    {"emphasis", "emphasis"},
    {"phrasing", "phrasing"},
    {"wordtype", "word_type"},
    {"sonorant_pollution", "sonorant_pollution"},
    {"height", "height"},
    {"vpos", "vpos"},
    {"rounding", "rounding"},
    {"voicing", "voicing"},
    {"poa", "poa"},
    {"manner", "manner"},
    {"vowel", "vowel"},
    {"diphthong_tar_height", "diphthong_tar_height"},
    {"diphthong_tar_vpos", "diphthong_tar_vpos"},
    {"diphthong_tar_rounding", "diphthong_tar_rounding"},
    {"quantity", "quantity"},
    {"manner_group", "manner_group"},
    {"onset_consonant", "onset_consonant"},
    {"coda_consonant", "coda_consonant"},
    {"schwa_vowels", "schwa_vowels"},
    {"full_vowels", "full_vowels"},
    {"open_syllable_vowel", "open_syllable_vowel"},
    {"closed_syllable_vowel", "closed_syllable_vowel"},
    {"one_initial", "one_initial"},
    {"three_initial", "three_initial"},
    {"one_final", "one_final"},
    {"continuant", "continuant"},
    // The voices' key carries a trailing underscore; the map does not.
    {"retroflex", "retroflex_"},
    {"strident", "strident"},
    {"high_vowel", "high_vowel"},
    {"low_vowel", "low_vowel"},
    {"coronal", "coronal"},
    {"semi_vowel", "semi_vowel"},
    {"lax", "lax"},
    {"liquid", "liquid"},
};

// The list of strings under `key` of `map`, or null after an error naming
// `path` when it is missing (only if `required`), is not a list of strings
// or holds more names than a map can number, `appended` (when not null)
// included. `*bad` is set on every error.
const std::vector<std::string>* StringList(const TreeMap& map,
                                           const std::string& key,
                                           const std::string& path,
                                           bool required, const char* appended,
                                           bool* bad) {
  if (!map.contains(key)) {
    if (required) {
      TAVO_ERROR("Voice parameter '%s' not defined", path.c_str());
      *bad = true;
    }
    return nullptr;
  }
  const Val* value = map[key];
  if (value->type != Val::STRING_LIST) {
    TAVO_ERROR("Voice parameter '%s' is not a list of strings", path.c_str());
    *bad = true;
    return nullptr;
  }
  const std::vector<std::string>& names = *value->svval;
  size_t count = names.size();
  if (appended != nullptr &&
      std::find(names.begin(), names.end(), appended) == names.end()) {
    ++count;
  }
  if (count > kMaxNames) {
    TAVO_ERROR("Voice parameter '%s' holds %zu names, more than %zu",
               path.c_str(), count, kMaxNames);
    *bad = true;
    return nullptr;
  }
  return &names;
}

// The nested map under `key`, or null after an error.
const TreeMap* NestedMap(const TreeMap& params, const char* key) {
  const Val* value = params[key];
  if (value->type != Val::FEATS || value->tmval == nullptr) {
    TAVO_ERROR("Voice parameter '%s' is not a map", key);
    return nullptr;
  }
  return value->tmval;
}

}  // namespace

LinguisticAttributes::LinguisticAttributes() : phone_mapping_("phone_mapping") {
  attributes_.reserve(kNumAttributes);
  for (const auto& attribute : kAttributes) {
    attributes_.emplace_back(attribute.map_name);
  }
}

bool LinguisticAttributes::Init(const TreeMap& params) {
  if (initialized_) return true;
  if (!params.contains("phone_defs")) {
    TAVO_ERROR("phone_defs not defined");
    return false;
  }
  const TreeMap* phone_defs = NestedMap(params, "phone_defs");
  if (phone_defs == nullptr) return false;
  if (!params.contains("features")) {
    TAVO_ERROR("Voice parameter '%s' not defined", "features");
    return false;
  }
  const TreeMap* features = NestedMap(params, "features");
  if (features == nullptr) return false;

  // Everything is read and checked before anything is stored, so a failed
  // call leaves the object as empty as it was.
  bool bad = false;
  const std::vector<std::string>* all =
      StringList(*phone_defs, "all", "phone_defs.all", true, "sil", &bad);
  const std::vector<std::string>* lists[kNumAttributes];
  for (int a = 0; a < kNumAttributes; ++a) {
    const std::string key = kAttributes[a].key;
    lists[a] = StringList(*features, key, "features." + key, a == kStress,
                          a == kWordType ? "content" : nullptr, &bad);
  }
  if (bad) return false;

  RegisterFeatures();
  // Every list of strings under "phone_defs" ("all" included) is a class;
  // other entries belong to other components.
  for (const auto& entry : *phone_defs->table()) {
    const Val* value = entry.second;
    if (value->type != Val::STRING_LIST) continue;
    phone_classes_[entry.first].insert(value->svval->begin(),
                                       value->svval->end());
  }
  phone_mapping_.Init(*all);
  for (int a = 0; a < kNumAttributes; ++a) {
    if (lists[a] == nullptr) continue;
    if (a == kWordType) {
      // Every word outside the listed function words is a content word.
      std::vector<std::string> word_types = *lists[a];
      word_types.push_back("content");
      attributes_[a].Init(word_types);
    } else {
      attributes_[a].Init(*lists[a]);
    }
  }
  initialized_ = true;
  return true;
}

bool LinguisticAttributes::InList(const std::string& phone,
                                  const std::string& phone_class,
                                  bool log_missing) const {
  auto found = phone_classes_.find(phone_class);
  if (found == phone_classes_.end()) {
    if (log_missing) {
      TAVO_ERROR("Missing feature definition in phone_def: %s",
                 phone_class.c_str());
    }
    return false;
  }
  return found->second.count(phone) != 0;
}

bool LinguisticAttributes::IsVowel(const std::string& phone) const {
  return InList(phone, "vowel", true);
}

bool LinguisticAttributes::IsFunctionWord(const std::string& word_name) const {
  return InList(word_name, "word_type", true);
}

const BidirectionalMap<short>* LinguisticAttributes::FindAttribute(
    const std::string& map_name) const {
  for (int a = 0; a < kNumAttributes; ++a) {
    if (map_name == kAttributes[a].map_name) return &attributes_[a];
  }
  return nullptr;
}

}  // namespace tavo
}  // namespace speech
