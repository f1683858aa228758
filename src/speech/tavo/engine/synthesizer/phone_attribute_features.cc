// Context features of a segment's phone: its articulatory classes.

#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/context_feature_items.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

using context_features::LogErrorForItem;
using context_features::StringFeature;

namespace {

// Order matters: ClassValue returns the first class that holds the phone. A phone listed in both
// "close" and "closemid" therefore gets "close".
const std::vector<const char*>& Heights() {
  static const std::vector<const char*> kHeights = {
      "close", "nearclose", "closemid", "mid", "openmid", "nearopen", "open"};
  return kHeights;
}

// Same first-match rule as Heights, used by the vowel position features.
const std::vector<const char*>& Positions() {
  static const std::vector<const char*> kPositions = {
      "front", "nearfront", "central", "nearback", "back"};
  return kPositions;
}

// Place-of-articulation classes, tried in this order by PoaCF.
const std::vector<const char*>& Places() {
  static const std::vector<const char*> kPlaces = {
      "labial",  "dental", "alveolar", "postalveolar",
      "palatal", "velar",  "glottal"};
  return kPlaces;
}

// Manner classes, tried in this order by Manner and therefore by MannerCF.
const std::vector<const char*>& Manners() {
  static const std::vector<const char*> kManners = {
      "stop", "fricative", "approximant", "lateral", "nasal", "affricate"};
  return kManners;
}

// The segment's phone name, or null after "Phoneme doesn't have name!".
const std::string* PhoneName(const LinguisticItem* item) {
  const std::string* name = StringFeature(item, "name");
  if (name == nullptr) LogErrorForItem("Phoneme doesn't have name!", item);
  return name;
}

// Which phones a value set leaves to the word "none".
enum class NoneFor { kNothing, kConsonants, kVowels };

// The value of a phone in a set of classes: "sil" for the silence phone,
// "none" for the phones `none_for` names, otherwise the first class of
// `classes` that holds the phone; null when none does.
const char* ClassValue(const LinguisticAttributes& attributes,
                       const std::string& phone, NoneFor none_for,
                       const std::vector<const char*>& classes) {
  // Silence is checked before the vowel test, so "sil" gets "sil" in every value set, whatever its
  // vowel class.
  if (phone == "sil") return "sil";
  // Picks out the phones that `none_for` excludes. With kConsonants, a consonant has IsVowel
  // false, which equals (kVowels == kConsonants), also false, so it gets "none". With kVowels, a
  // vowel gives true == true and gets "none".
  if (none_for != NoneFor::kNothing &&
      attributes.IsVowel(phone) == (none_for == NoneFor::kVowels)) {
    return "none";
  }
  for (const char* phone_class : classes) {
    if (attributes.InList(phone, phone_class, true)) return phone_class;
  }
  return nullptr;
}

}  // namespace

// Writes `value` and succeeds, or logs the error `text` about `phone` and
// fails.
#define TAVO_CLASS_VALUE_(value, text, phone) \
  [&](const char* v) {                        \
    if (v != nullptr) {                       \
      *out = v;                               \
      return true;                            \
    }                                         \
    TAVO_ERROR(text, (phone).c_str());        \
    return false;                             \
  }(value)

// Unlike the other features, this reads "name" directly. A missing name therefore logs "Feature
// 'name' not found" without an item dump.
bool LinguisticAttributes::NameCF(const LinguisticUtterance&,
                                  const LinguisticItem* item,
                                  std::string* out) const {
  const std::string* name = StringFeature(item, "name");
  if (name == nullptr) {
    TAVO_ERROR("Feature 'name' not found");
    return false;
  }
  *out = *name;
  return true;
}

// Classifies the phone as "vowel" or "consonant", giving "sil" for silence.
bool LinguisticAttributes::DFTypeCF(const LinguisticUtterance&,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  const char* value =
      ClassValue(*this, *p, NoneFor::kNothing, {"vowel", "consonant"});
  // Written before the macro, so a phone in neither class still fails and logs, but leaves "none"
  // in `out`. Every other failing feature leaves `out` unchanged.
  if (value == nullptr) *out = "none";
  return TAVO_CLASS_VALUE_(value, "No description feature for: %s", *p);
}

// Consonants give "none" and vowels their first height class. If the phone has no name, `&&` stops
// before the macro, so only PhoneName's error is logged.
bool LinguisticAttributes::HeightCF(const LinguisticUtterance&,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(
             ClassValue(*this, *p, NoneFor::kConsonants, Heights()),
             "Couldn't find vowel height description for \"%s\"", *p);
}

// A phone not in "diphthong" defers to HeightCF, so a monophthong's target height is its own
// height. A diphthong instead looks for a "target_<height>" class, trying heights in Heights
// order.
bool LinguisticAttributes::TargetHeightCF(const LinguisticUtterance& utt,
                                          const LinguisticItem* item,
                                          std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (!InList(*p, "diphthong", false)) return HeightCF(utt, item, out);
  for (const char* height : Heights()) {
    if (InList(*p, std::string("target_") + height, false)) {
      *out = height;
      return true;
    }
  }
  // Passing nullptr makes the macro always log and fail. This is reached only when no target class
  // holds the diphthong.
  return TAVO_CLASS_VALUE_(
      nullptr, "Cannot find vowel height description for \"%s\"", *p);
}

// Consonants give "none" and vowels their first class from Positions.
bool LinguisticAttributes::VposCF(const LinguisticUtterance&,
                                  const LinguisticItem* item,
                                  std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(
             ClassValue(*this, *p, NoneFor::kConsonants, Positions()),
             "Couldn't find vowel position description for \"%s\"", *p);
}

// Same scheme as TargetHeightCF, built over Positions and the "target_<position>" classes.
bool LinguisticAttributes::TargetVposCF(const LinguisticUtterance& utt,
                                        const LinguisticItem* item,
                                        std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (!InList(*p, "diphthong", false)) return VposCF(utt, item, out);
  for (const char* position : Positions()) {
    if (InList(*p, std::string("target_") + position, false)) {
      *out = position;
      return true;
    }
  }
  return TAVO_CLASS_VALUE_(
      nullptr, "Couldn't find vowel target position description for \"%s\"",
      *p);
}

// Vowels give "none" and consonants their first place class.
bool LinguisticAttributes::PoaCF(const LinguisticUtterance&,
                                 const LinguisticItem* item,
                                 std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(ClassValue(*this, *p, NoneFor::kVowels, Places()),
                           "Couldn't find place of articulation feature for "
                           "\"%s\"",
                           *p);
}

// Takes a phone name rather than an item, so it can be called without a segment. MannerCF wraps
// it.
bool LinguisticAttributes::Manner(const std::string& phone,
                                  std::string* out) const {
  return TAVO_CLASS_VALUE_(
      ClassValue(*this, phone, NoneFor::kVowels, Manners()),
      "Cannot find manner feature for \"%s\"", phone);
}

bool LinguisticAttributes::MannerCF(const LinguisticUtterance&,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr && Manner(*p, out);
}

// No phone is set to "none": every non-silence phone must be in "obstruent" or "sonorant", or the
// feature fails.
bool LinguisticAttributes::MannerGroupCF(const LinguisticUtterance&,
                                         const LinguisticItem* item,
                                         std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(ClassValue(*this, *p, NoneFor::kNothing,
                                      {"obstruent", "sonorant"}),
                           "Cannot find manner group feature for \"%s\"", *p);
}

// Every non-silence phone must be in "voiced" or "unvoiced"; otherwise the feature fails.
bool LinguisticAttributes::VoicingCF(const LinguisticUtterance&,
                                     const LinguisticItem* item,
                                     std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(
             ClassValue(*this, *p, NoneFor::kNothing, {"voiced", "unvoiced"}),
             "Couldn't find voicing feature for \"%s\"", *p);
}

// This feature cannot fail once the phone has a name. Silence and unvoiced phones give "unvoiced"
// even when the item has a "voicing_type". Other phones take the item's own "voicing_type" string,
// or "none" when there is none.
bool LinguisticAttributes::TTSVoicingTypeCF(const LinguisticUtterance&,
                                            const LinguisticItem* item,
                                            std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil" || InList(*p, "unvoiced", true)) {
    *out = "unvoiced";
  } else if (const std::string* type = StringFeature(item, "voicing_type")) {
    *out = *type;
  } else {
    *out = "none";
  }
  return true;
}

// Every non-silence phone must be in "rounded" or "unrounded"; otherwise the feature fails.
bool LinguisticAttributes::RoundingCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(
             ClassValue(*this, *p, NoneFor::kNothing, {"rounded", "unrounded"}),
             "Couldn't find rounding feature for \"%s\"", *p);
}

// Non-diphthongs defer to RoundingCF. For a diphthong, "target_rounded" is tried before
// "target_unrounded", and a diphthong in neither fails.
bool LinguisticAttributes::TargetRoundingCF(const LinguisticUtterance& utt,
                                            const LinguisticItem* item,
                                            std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (!InList(*p, "diphthong", true)) return RoundingCF(utt, item, out);
  const char* value = InList(*p, "target_rounded", true)     ? "rounded"
                      : InList(*p, "target_unrounded", true) ? "unrounded"
                                                             : nullptr;
  return TAVO_CLASS_VALUE_(value, "Couldn't find rounding feature for \"%s\"",
                           *p);
}

// Gives "diphthong" when the class holds the phone, and "none" for any other vowel or consonant. A
// phone in neither class fails.
bool LinguisticAttributes::DiphthongCF(const LinguisticUtterance&,
                                       const LinguisticItem* item,
                                       std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  const char* value = ClassValue(*this, *p, NoneFor::kNothing, {"diphthong"});
  if (value == nullptr &&
      (InList(*p, "vowel", true) || InList(*p, "consonant", true))) {
    value = "none";
  }
  return TAVO_CLASS_VALUE_(value, "Couldn't find diphthong feature for \"%s\"",
                           *p);
}

// Consonants give "none" and vowels "long" or "short".
bool LinguisticAttributes::QuantityCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr &&
         TAVO_CLASS_VALUE_(
             ClassValue(*this, *p, NoneFor::kConsonants, {"long", "short"}),
             "Couldn't find quantity feature for \"%s\"", *p);
}

// On entry, `out` must hold the class name to test, and it is read as that name. The value stays
// when the phone is in that class and otherwise becomes "none". For example, "liquid" with "l"
// stays "liquid", while "liquid" with "n" becomes "none".
bool LinguisticAttributes::YNCF(const LinguisticUtterance&,
                                const LinguisticItem* item,
                                std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (!InList(*p, *out, true)) *out = "none";
  return true;
}

#undef TAVO_CLASS_VALUE_

}  // namespace tavo
}  // namespace speech
