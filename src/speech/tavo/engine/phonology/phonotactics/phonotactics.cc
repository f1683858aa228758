/*
 * Reads a voice's phonotactic tables from a parameter map and answers whether a phone sequence is
 * a legal onset or coda. Init checks that the required keys exist, copies the string lists into
 * sets, reads the optional stress lists and the scalar settings, verifies both cluster tables and
 * finally derives the vowel sets. LegalCluster works from the cluster tables that Init's pointer
 * into the map still refers to, so Init must succeed before it is called. AddReport only packs its
 * arguments into a Report.
 */
#include "speech/tavo/engine/phonology/phonotactics/phonotactics.h"

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/string_utils.h"
#include "speech/tavo/engine/common/core/tree_map_utils.h"
#include "speech/tavo/engine/common/core/typed_params.h"

namespace speech {
namespace tavo {
namespace {

// Space-separated dotted paths, all checked by check_multiple_keys before any typed access.
const char kRequiredKeys[] =
    "word_type.function phone_defs.all phone_defs.legalizing_vowel "
    "phonotactics.max_coda phonotactics.max_onset "
    "phonotactics.def.closed_syllable_vowel "
    "phonotactics.def.open_syllable_vowel phonotactics.def.full_vowels "
    "phonotactics.def.schwa_vowels phonotactics.wordid_definition "
    "phonotactics.def.reduced_stress phonotactics.def.full_stress "
    "phonotactics.def.all_stress";

// Adds the strings of the list at `path` to `set`. False (logged) when the
// value is not a list of strings.
bool FillSet(const TreeMap& map, const std::string& path,
             std::set<std::string>* set) {
  // Existing entries of `set` are kept, so the sets only grow.
  const std::vector<std::string>* list = typed_params::StringList(map, path);
  if (list == nullptr) return false;
  set->insert(list->begin(), list->end());
  return true;
}

}  // namespace

bool Phonotactics::Init(const TreeMap* params) {
  // Stored before the null check, so a failed call leaves params_ null.
  params_ = params;
  if (params == nullptr) {
    TAVO_ERROR("No parameters for the phonotactics");
    return false;
  }
  if (!tree_map_utils::check_multiple_keys(*params, kRequiredKeys)) {
    return false;
  }
  phonotactics_ = typed_params::Map(*params, "phonotactics");
  if (phonotactics_ == nullptr) return false;

  // The && chain stops at the first failing list, so later sets stay unfilled after an error.
  bool ok = FillSet(*params, "word_type.function", &function_words_) &&
            FillSet(*params, "phone_defs.all", &all_phones_);
  const TreeMap* def = typed_params::Map(*phonotactics_, "def");
  ok = ok && def != nullptr && FillSet(*def, "all_stress", &all_stress_) &&
       FillSet(*def, "full_stress", &full_stress_) &&
       FillSet(*def, "reduced_stress", &reduced_stress_) &&
       FillSet(*def, "schwa_vowels", &schwa_vowels_) &&
       FillSet(*def, "full_vowels", &full_vowels_) &&
       FillSet(*def, "open_syllable_vowel", &open_syllable_vowels_) &&
       FillSet(*def, "closed_syllable_vowel", &closed_syllable_vowels_);
  if (!ok) return false;

  // Optional: it fails Init only when present but not a list of strings.
  if (phonotactics_->contains("stress_spelling_vowels") &&
      !FillSet(*phonotactics_, "stress_spelling_vowels",
               &stress_spelling_vowels_)) {
    return false;
  }
  if (params->contains("stress_defs")) {
    const TreeMap* stress = typed_params::Map(*params, "stress_defs");
    if (stress == nullptr) return false;
    // Each optional list is read only when its key exists; absent ones leave their set empty.
    const std::pair<const char*, std::set<std::string>*> optional[] = {
        {"primary_in_first_if_startswith", &primary_in_first_if_startswith_},
        {"primary_in_second_if_startswith", &primary_in_second_if_startswith_},
        {"primary_in_thirdlast_if_endswith",
         &primary_in_thirdlast_if_endswith_},
        {"primary_in_secondlast_if_endswith",
         &primary_in_secondlast_if_endswith_},
        {"primary_in_last_if_endswith", &primary_in_last_if_endswith_},
        {"phonemes_marking_primary", &phonemes_marking_primary_},
    };
    for (const auto& entry : optional) {
      if (stress->contains(entry.first) &&
          !FillSet(*stress, entry.first, entry.second)) {
        return false;
      }
    }
    if (stress->contains("wordid_diacritics_marker")) {
      const std::string* marker =
          typed_params::String(*stress, "wordid_diacritics_marker");
      if (marker == nullptr) return false;
      wordid_diacritics_marker_ = *marker;
    }
  }

  const std::string* wordid =
      typed_params::String(*params, "phonotactics.wordid_definition");
  const std::string* legalizing =
      typed_params::String(*params, "phone_defs.legalizing_vowel");
  // Read as 64-bit values, then narrowed after clamping below.
  int64_t max_onset = 0, max_coda = 0;
  if (wordid == nullptr || legalizing == nullptr ||
      !typed_params::Int(*params, "phonotactics.max_onset", &max_onset) ||
      !typed_params::Int(*params, "phonotactics.max_coda", &max_coda)) {
    return false;
  }
  wordid_definition_ = *wordid;
  legalizing_vowel_ = *legalizing;
  // Clamped so that the size walk of the verification stays a 32-bit loop.
  max_onset_ = static_cast<int32_t>(std::clamp<int64_t>(max_onset, -1, 1000));
  max_coda_ = static_cast<int32_t>(std::clamp<int64_t>(max_coda, -1, 1000));

  // Onset is verified first and the first failure ends Init, so with both tables broken only the
  // onset problem is logged.
  for (const char* kind : {"onset", "coda"}) {
    if (!VerifyClusterDefinitions(kind)) {
      TAVO_ERROR("Fatal errors in phonotactics definitions\n");
      return false;
    }
  }

  // The plain vowels are the union of the open- and closed-syllable vowels.
  vowels_.clear();
  vowels_.insert(open_syllable_vowels_.begin(), open_syllable_vowels_.end());
  vowels_.insert(closed_syllable_vowels_.begin(),
                 closed_syllable_vowels_.end());
  // Every full vowel is joined with every full stress mark: full vowels "a" and "e" with marks "1"
  // and "2" give "a1", "a2", "e1" and "e2".
  for (const std::string& vowel : full_vowels_) {
    for (const std::string& mark : full_stress_) {
      stressed_vowels_.insert(vowel + mark);
    }
  }
  // Schwa vowels get the reduced marks the same way, such as "@" with "0" giving "@0".
  for (const std::string& vowel : schwa_vowels_) {
    for (const std::string& mark : reduced_stress_) {
      stressed_vowels_.insert(vowel + mark);
    }
  }
  // All vowels are the stressed forms together with the plain vowels.
  all_vowels_ = stressed_vowels_;
  all_vowels_.insert(vowels_.begin(), vowels_.end());
  return true;
}

bool Phonotactics::VerifyClusterDefinitions(const std::string& kind) const {
  if (phonotactics_ == nullptr) return false;
  // Any kind other than "onset" uses the coda maximum.
  const int32_t max = kind == "onset" ? max_onset_ : max_coda_;
  if (!phonotactics_->contains(kind)) {
    TAVO_ERROR("Missing definition for \"%s\" in phonotactics params",
               kind.c_str());
    return false;
  }
  const TreeMap* table = typed_params::Map(*phonotactics_, kind);
  const TreeMap* classes = typed_params::Map(*phonotactics_, "def");
  if (table == nullptr || classes == nullptr) return false;
  // A maximum of 0 or -1 runs no iteration, so only the table's key is then required; the clamp in
  // Init caps the loop at 1000 sizes.
  for (int32_t n = 1; n <= max; ++n) {
    const std::string size = std::to_string(n);
    if (!table->contains(size)) {
      TAVO_ERROR(
          "Missing definitions for clusters of size %d in \"%s\" "
          "definitions",
          n, kind.c_str());
      return false;
    }
    const TreeMap* definitions = typed_params::Map(*table, size);
    if (definitions == nullptr) return false;
    // Sorted keys make the first reported problem the same on every run.
    for (const std::string& name : typed_params::SortedKeys(*definitions)) {
      const std::vector<std::string>* list =
          typed_params::StringList(*definitions, name);
      if (list == nullptr) return false;
      if (list->size() != static_cast<size_t>(n)) {
        TAVO_ERROR(
            "%s cluster definition %d.%s has length %d: should have "
            "length %d",
            kind.c_str(), n, name.c_str(), static_cast<int>(list->size()), n);
        return false;
      }
      for (const std::string& class_name : *list) {
        if (!classes->contains(class_name)) {
          TAVO_ERROR(
              "Missing definition for phoneme list '%s', defined in "
              "%s cluster %d.%s",
              class_name.c_str(), kind.c_str(), n, name.c_str());
          return false;
        }
        // A class must itself be a string list; the typed accessor logs when it is not.
        if (typed_params::StringList(*classes, class_name) == nullptr) {
          return false;
        }
      }
    }
  }
  return true;
}

bool Phonotactics::LegalCluster(const std::vector<std::string>& phones,
                                const std::string& kind) const {
  if (phones.empty()) return true;
  if (phonotactics_ == nullptr || (kind != "onset" && kind != "coda")) {
    return false;
  }
  // The quiet lookups keep this method silent and only return null on a missing key or wrong kind.
  const Val* table = typed_params::FindQuiet(*phonotactics_, kind, Val::FEATS);
  const Val* classes =
      typed_params::FindQuiet(*phonotactics_, "def", Val::FEATS);
  if (table == nullptr || classes == nullptr) return false;
  // The table is chosen by the cluster length as a decimal key: three phones look under "3".
  // max_onset_ and max_coda_ are not consulted here.
  const Val* definitions = typed_params::FindQuiet(
      *table->tmval, std::to_string(phones.size()), Val::FEATS);
  if (definitions == nullptr) return false;
  for (const std::string& name :
       typed_params::SortedKeys(*definitions->tmval)) {
    const Val* list =
        typed_params::FindQuiet(*definitions->tmval, name, Val::STRING_LIST);
    // Malformed or wrong-length definitions are skipped, not reported.
    if (list == nullptr || list->svval->size() != phones.size()) continue;
    bool match = true;
    // Phone i must be a member of the class named at position i of the definition; the loop stops
    // at the first miss.
    for (size_t i = 0; i < phones.size() && match; ++i) {
      const Val* members = typed_params::FindQuiet(
          *classes->tmval, (*list->svval)[i], Val::STRING_LIST);
      match = members != nullptr &&
              std::find(members->svval->begin(), members->svval->end(),
                        phones[i]) != members->svval->end();
    }
    // One matching definition is enough; definitions are tried in sorted key order.
    if (match) return true;
  }
  return false;
}

LexiconCheckerTavo1::Report LexiconCheckerTavo1::AddReport(
    const std::string& message, const std::string& pron_id, int position,
    const std::string& subject, const std::vector<std::string>& phones) const {
  Report report;
  report.message = message;
  report.pron_id = pron_id;
  report.position = position;
  report.subject = subject;
  // Phones joined with single blanks; an empty list gives "".
  report.phones = string_utils::UnSplitString(phones);
  return report;
}

}  // namespace tavo
}  // namespace speech
