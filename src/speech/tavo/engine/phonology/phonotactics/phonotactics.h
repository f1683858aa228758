// A voice's phonotactic rules: the phone inventory, vowel classes and stress
// marks, function words, optional stress-placement lists, the word-id
// definition, and the tables of legal onsets and codas, read from the voice
// parameter map (keys under "phonotactics", "phone_defs", "word_type" and
// "stress_defs").
//
// Modules embed one object each and call Init from their set-up; afterwards
// the object is only read. The parameter map must outlive the object and
// stay unchanged: LegalCluster reads the cluster tables from it on every
// call.

#ifndef SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_PHONOTACTICS_H_
#define SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_PHONOTACTICS_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {

class Phonotactics {
 public:
  Phonotactics() = default;
  Phonotactics(const Phonotactics&) = delete;
  Phonotactics& operator=(const Phonotactics&) = delete;

  // Reads the tables from `params`, verifies the onset and coda tables and
  // builds the derived vowel sets. False, after logging why, when a required
  // key is missing or of the wrong kind or a cluster table is broken.
  bool Init(const TreeMap* params);
  // Checks the cluster table of `kind` ("onset" or "coda"): one table per
  // size 1 .. max_<kind>, each definition naming exactly that many phoneme
  // classes of "phonotactics.def". Logs the first problem.
  bool VerifyClusterDefinitions(const std::string& kind) const;
  // Whether `phones` is a legal cluster of `kind`. An empty list is legal; a
  // length without a table, or an unknown kind, is not. Never logs.
  bool LegalCluster(const std::vector<std::string>& phones,
                    const std::string& kind) const;

  const TreeMap* params_ = nullptr;
  const TreeMap* phonotactics_ = nullptr;
  std::set<std::string> all_stress_;
  std::set<std::string> full_stress_;
  std::set<std::string> reduced_stress_;
  std::set<std::string> all_phones_;
  std::set<std::string> vowels_;
  std::set<std::string> stressed_vowels_;
  std::set<std::string> schwa_vowels_;
  std::set<std::string> full_vowels_;
  std::set<std::string> all_vowels_;
  std::set<std::string> open_syllable_vowels_;
  std::set<std::string> closed_syllable_vowels_;
  std::set<std::string> function_words_;
  std::set<std::string> primary_in_first_if_startswith_;
  std::set<std::string> primary_in_second_if_startswith_;
  std::set<std::string> primary_in_thirdlast_if_endswith_;
  std::set<std::string> primary_in_secondlast_if_endswith_;
  std::set<std::string> primary_in_last_if_endswith_;
  std::set<std::string> phonemes_marking_primary_;
  std::set<std::string> stress_spelling_vowels_;
  std::string wordid_diacritics_marker_;
  std::string wordid_definition_;
  std::string legalizing_vowel_;
  int32_t max_onset_ = 0;
  int32_t max_coda_ = 0;
};

// The findings of the check of user lexicon entries.
class LexiconCheckerTavo1 {
 public:
  struct Report {
    std::string message;
    std::string pron_id;
    // The phone position the finding is about; -1 for the whole entry.
    int32_t position = -1;
    std::string subject;
    // The phones under check, joined with single blanks.
    std::string phones;
  };

  Report AddReport(const std::string& message, const std::string& pron_id,
                   int position, const std::string& subject,
                   const std::vector<std::string>& phones) const;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_PHONOLOGY_PHONOTACTICS_PHONOTACTICS_H_
