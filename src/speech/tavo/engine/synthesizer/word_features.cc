// Context features of a segment's word, syllable stress, emphasis and
// phrasing, its syllable's vowel and the sonorant that follows it.

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/context_feature_items.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

using context_features::Ancestor;
using context_features::ForEachDaughter;
using context_features::LogErrorForItem;
using context_features::StringFeature;

namespace {

// The name of `word` for messages, "UNKNOWN" when it has none.
const char* WordNameForLog(const LinguisticItem* word) {
  // Used only in messages, where a nameless word still needs some text.
  const std::string* name = StringFeature(word, "name");
  return name != nullptr ? name->c_str() : "UNKNOWN";
}

// The "stress" of `syllable` into `out`; false, after an error naming the
// syllable's word, when the syllable has none.
bool SyllableStress(const LinguisticItem* syllable, std::string* out) {
  // The error names the syllable's parent as the word.
  const std::string* stress = StringFeature(syllable, "stress");
  if (stress == nullptr) {
    TAVO_ERROR("Bad lexicon entry for word \"%s\" (no stress!)",
               WordNameForLog(syllable->parent()));
    return false;
  }
  *out = *stress;
  return true;
}

// The common start of the features that give the silence phone "sil" and
// read the word of every other phone: false after `missing_name` when the
// segment has no name, or after an error when it has no word; otherwise
// true with `*phone` set, and either "sil" written (`*word` null) or `*word`
// set.
bool SilenceOrWord(const LinguisticItem* item, const char* missing_name,
                   const char* function, std::string* out,
                   const std::string** phone, const LinguisticItem** word) {
  *word = nullptr;
  *phone = StringFeature(item, "name");
  // A nameless segment logs the caller's own message, so each feature keeps its wording.
  if (*phone == nullptr) {
    LogErrorForItem(missing_name, item);
    return false;
  }
  // "sil" is answered before the word is looked up, so silence needs no word above it; any other
  // phone fails when Ancestor finds nothing at depth 2.
  if (**phone == "sil") {
    *out = "sil";
    return true;
  }
  *word = Ancestor(item, 2, function);
  return *word != nullptr;
}

}  // namespace

bool LinguisticAttributes::WordTypeCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const std::string* phone = nullptr;
  const LinguisticItem* word = nullptr;
  if (!SilenceOrWord(item, "Phoneme does not contain name!", "WordTypeCF", out,
                     &phone, &word)) {
    return false;
  }
  // A null word with a true result means "sil" is already written.
  if (word == nullptr) return true;
  const std::string* word_name = StringFeature(word, "name");
  if (word_name == nullptr) {
    LogErrorForItem("Word does not contain name!", item);
    return false;
  }
  *out = IsFunctionWord(*word_name) ? *word_name : "content";
  return true;
}

// Fixed value: every segment gets "content", whatever its word.
bool LinguisticAttributes::WordPOS(const LinguisticUtterance&,
                                   const LinguisticItem*,
                                   std::string* out) const {
  *out = "content";
  return true;
}

// Fixed value: every segment gets "L".
bool LinguisticAttributes::TobiEndTone(const LinguisticUtterance&,
                                       const LinguisticItem*,
                                       std::string* out) const {
  *out = "L";
  return true;
}

bool LinguisticAttributes::StressCF(const LinguisticUtterance& utt,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  // Same as RightStressCF: the stress of the segment's own syllable.
  return RightStressCF(utt, item, out);
}

bool LinguisticAttributes::RightStressCF(const LinguisticUtterance&,
                                         const LinguisticItem* item,
                                         std::string* out) const {
  if (Ancestor(item, 0, "RightStressCF") == nullptr) return false;
  // A segment without a syllable above it, once past the depth-0 check, counts as silence.
  if (item->parent() == nullptr) {
    *out = "sil";
    return true;
  }
  return SyllableStress(item->parent(), out);
}

bool LinguisticAttributes::LeftStressCF(const LinguisticUtterance&,
                                        const LinguisticItem* item,
                                        std::string* out) const {
  if (Ancestor(item, 0, "LeftStressCF") == nullptr) return false;
  const LinguisticItem* previous = item->prev();
  // The first segment, or one after a segment with no syllable, gives "-1" rather than "sil";
  // otherwise the stress of the previous segment's syllable, which may be this segment's own
  // syllable.
  if (previous == nullptr || previous->parent() == nullptr) {
    *out = "-1";
    return true;
  }
  return SyllableStress(previous->parent(), out);
}

bool LinguisticAttributes::EmphasisCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const LinguisticItem* word = Ancestor(item, 2, "EmphasisCF");
  if (word == nullptr) return false;
  // Any string the word holds under "emphasis" passes through; a word without one gives "false".
  const std::string* emphasis = StringFeature(word, "emphasis");
  *out = emphasis != nullptr ? *emphasis : "false";
  return true;
}

bool LinguisticAttributes::PhrasingCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const std::string* phone = nullptr;
  const LinguisticItem* word = nullptr;
  if (!SilenceOrWord(item, "Phoneme doesn't have a name!", "PhrasingCF", out,
                     &phone, &word)) {
    return false;
  }
  if (word == nullptr) return true;
  const LinguisticItem* syllable = item->parent();
  bool question = false;
  // Only a boolean true counts as a question; any other value leaves question false.
  if (word->contains("question")) {
    const Val* value = word->features()["question"];
    question = value->type == Val::BOOL && value->bval;
  }
  const LinguisticItem* next = syllable->next();
  // Example with syllables A, B, C in the list: a segment of A looks at B's stress, since B has a
  // successor; a segment of B finds C last and gives "s-final", as does a segment of C, which has
  // no next.
  if (next == nullptr || next->next() == nullptr) {
    *out = question ? "s-final-q" : "s-final";
    return true;
  }
  const std::string* next_stress = StringFeature(next, "stress");
  if (next_stress == nullptr) {
    TAVO_ERROR(
        "word \"%s\": phone \"%s\": Next syllable does not contain stress!",
        WordNameForLog(word), phone->c_str());
    return false;
  }
  *out = *next_stress == "sil" ? "p-final" : "mid";
  return true;
}

bool LinguisticAttributes::SyllableVowelName(const LinguisticUtterance&,
                                             const LinguisticItem* item,
                                             std::string* out) const {
  // Depth 1 gives the syllable whose segments are searched in order.
  const LinguisticItem* syllable = Ancestor(item, 1, "SyllableVowelName");
  if (syllable == nullptr) return false;
  bool ok = true;
  const std::string* vowel = nullptr;
  // The callback returns false at a nameless segment, after logging it, and at the first vowel,
  // and true to go on to the next segment.
  ForEachDaughter(syllable, [&](const LinguisticItem* segment) {
    const std::string* name = StringFeature(segment, "name");
    if (name == nullptr) {
      LogErrorForItem("Phoneme does not contain name!", segment);
      ok = false;
      return false;
    }
    if (!IsVowel(*name)) return true;
    vowel = name;
    return false;
  });
  if (!ok) return false;
  *out = vowel != nullptr ? *vowel : "sil";
  return true;
}

bool LinguisticAttributes::SonorantPollution(const LinguisticUtterance&,
                                             const LinguisticItem* item,
                                             std::string* out) const {
  const std::string* phone = StringFeature(item, "name");
  if (phone == nullptr) {
    LogErrorForItem("Phoneme does not contain name!", item);
    return false;
  }
  // Only a phone in the vowel, approximant or lateral list looks at its successor; any other
  // phone, and the last segment, gives "0".
  const bool sonorous = InList(*phone, "vowel", true) ||
                        InList(*phone, "approximant", true) ||
                        InList(*phone, "lateral", true);
  if (!sonorous || item->next() == nullptr) {
    *out = "0";
    return true;
  }
  const std::string* next = StringFeature(item->next(), "name");
  if (next == nullptr) {
    LogErrorForItem("Next phoneme does not contain name!", item->next());
    return false;
  }
  // A following nasal, approximant or lateral gives its own name, so "a" before "n" gives "n" when
  // "n" is in the nasal list; a following vowel collapses to "v", and anything else to "0".
  if (InList(*next, "nasal", true) || InList(*next, "approximant", true) ||
      InList(*next, "lateral", true)) {
    *out = *next;
  } else if (IsVowel(*next)) {
    *out = "v";
  } else {
    *out = "0";
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
