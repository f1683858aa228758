// Phone-position labels: where each phone stands in its syllable and word.
//   "v"     a vowel
//   "i" k n the k-th of n onset consonants (before the first vowel)
//   "f" k n the k-th of n coda consonants
//   "sil"   the silence phone
// with "#" before the first and after the last phone of a word.

#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/context_feature_items.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

using context_features::ForEachDaughter;
using context_features::LogErrorForItem;
using context_features::StringFeature;

namespace {

// Sets "phon_pos" of the nested map "mf" of `item`.
void SetPhonPos(LinguisticItem* item, const std::string& label) {
  TreeMap* mf = item->add("mf");
  if (mf == nullptr) {
    // "mf" holds some other kind of value: replace it by a map.
    item->set_val("mf", new Val(new TreeMap, true));
    mf = item->add("mf");
  }
  mf->set_val("phon_pos", new Val(label));
}

}  // namespace

bool LinguisticAttributes::SetPhonePositions(LinguisticUtterance* utt,
                                             bool diphone) const {
  if (utt == nullptr) {
    TAVO_ERROR("No utterance for phone positions");
    return false;
  }
  std::string previous = "sil";
  for (LinguisticItem* syllable = utt->syllables().head(); syllable != nullptr;
       syllable = syllable->next()) {
    const LinguisticItem* word = syllable->parent();
    if (word == nullptr) {
      LogErrorForItem("Syllable does not belong to a word!", syllable);
      return false;
    }
    if (StringFeature(word, "name") == nullptr) {
      TAVO_ERROR("Word does not contain name: %s", word->ToString().c_str());
      return false;
    }

    int onset_count = 0;
    int coda_count = 0;
    bool vowel_seen = false;
    bool named = ForEachDaughter(syllable, [&](const LinguisticItem* segment) {
      const std::string* name = StringFeature(segment, "name");
      if (name == nullptr) {
        TAVO_ERROR("Phoneme does not contain name: %s",
                   segment->ToString().c_str());
        return false;
      }
      if (InList(*name, "vowel", true)) {
        vowel_seen = true;
      } else {
        ++(vowel_seen ? coda_count : onset_count);
      }
      return true;
    });
    if (!named) return false;

    const bool first_syllable = syllable == word->first_daughter();
    const bool last_syllable = syllable == word->last_daughter();
    int onset = 0;
    int coda = 0;
    vowel_seen = false;
    ForEachDaughter(syllable, [&](const LinguisticItem* segment) {
      LinguisticItem* spec = segment->first_daughter();
      if (spec == nullptr) return true;
      const std::string& name = *StringFeature(segment, "name");
      const std::string before =
          first_syllable && segment == syllable->first_daughter() ? "#" : "";
      const std::string after =
          last_syllable && segment == syllable->last_daughter() ? "#" : "";
      std::string label;
      if (name == "sil") {
        label = "sil";
      } else if (InList(name, "vowel", true)) {
        label = before + "v" + after;
        vowel_seen = true;
      } else if (!vowel_seen) {
        ++onset;
        label = before + "i" + std::to_string(onset) +
                std::to_string(onset_count) + after;
      } else {
        ++coda;
        label = before + "f" + std::to_string(coda) +
                std::to_string(coda_count) + after;
      }
      if (diphone) {
        SetPhonPos(spec, previous + "-" + label);
        previous = label;
      } else {
        SetPhonPos(spec, label);
      }
      return true;
    });
  }

  for (LinguisticItem* segment = utt->segments().head(); segment != nullptr;
       segment = segment->next()) {
    const std::string* name = StringFeature(segment, "name");
    if (name == nullptr) {
      LogErrorForItem("Phone doesn't have a name!", segment);
      return false;
    }
    if (*name == "sil") SetPhonPos(segment, "#sil#");
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
