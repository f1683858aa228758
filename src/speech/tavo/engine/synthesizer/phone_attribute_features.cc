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

const std::vector<const char*>& Heights() {
  static const std::vector<const char*> kHeights = {
      "close", "nearclose", "closemid", "mid", "openmid", "nearopen", "open"};
  return kHeights;
}

const std::vector<const char*>& Positions() {
  static const std::vector<const char*> kPositions = {
      "front", "nearfront", "central", "nearback", "back"};
  return kPositions;
}

const std::vector<const char*>& Places() {
  static const std::vector<const char*> kPlaces = {
      "labial",  "dental", "alveolar", "postalveolar",
      "palatal", "velar",  "glottal"};
  return kPlaces;
}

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

}  // namespace

// Logs the error `text` about `phone`; false.
#define TAVO_FAIL_(text, phone) (TAVO_ERROR(text, (phone).c_str()), false)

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

bool LinguisticAttributes::DFTypeCF(const LinguisticUtterance&,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (InList(*p, "vowel", true)) {
    *out = "vowel";
  } else if (InList(*p, "consonant", true)) {
    *out = "consonant";
  } else {
    *out = "none";
    return TAVO_FAIL_("No description feature for: %s", *p);
  }
  return true;
}

bool LinguisticAttributes::HeightCF(const LinguisticUtterance&,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (!IsVowel(*p)) {
    *out = "none";
  } else if (const char* height = FirstClass(*p, Heights())) {
    *out = height;
  } else {
    return TAVO_FAIL_("Couldn't find vowel height description for \"%s\"", *p);
  }
  return true;
}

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
  return TAVO_FAIL_("Cannot find vowel height description for \"%s\"", *p);
}

bool LinguisticAttributes::VposCF(const LinguisticUtterance&,
                                  const LinguisticItem* item,
                                  std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (!IsVowel(*p)) {
    *out = "none";
  } else if (const char* position = FirstClass(*p, Positions())) {
    *out = position;
  } else {
    return TAVO_FAIL_("Couldn't find vowel position description for \"%s\"",
                      *p);
  }
  return true;
}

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
  return TAVO_FAIL_(
      "Couldn't find vowel target position description for \"%s\"", *p);
}

bool LinguisticAttributes::PoaCF(const LinguisticUtterance&,
                                 const LinguisticItem* item,
                                 std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (IsVowel(*p)) {
    *out = "none";
  } else if (const char* place = FirstClass(*p, Places())) {
    *out = place;
  } else {
    return TAVO_FAIL_("Couldn't find place of articulation feature for \"%s\"",
                      *p);
  }
  return true;
}

bool LinguisticAttributes::Manner(const std::string& phone,
                                  std::string* out) const {
  if (phone == "sil") {
    *out = "sil";
  } else if (IsVowel(phone)) {
    *out = "none";
  } else if (const char* manner = FirstClass(phone, Manners())) {
    *out = manner;
  } else {
    return TAVO_FAIL_("Cannot find manner feature for \"%s\"", phone);
  }
  return true;
}

bool LinguisticAttributes::MannerCF(const LinguisticUtterance&,
                                    const LinguisticItem* item,
                                    std::string* out) const {
  const std::string* p = PhoneName(item);
  return p != nullptr && Manner(*p, out);
}

bool LinguisticAttributes::MannerGroupCF(const LinguisticUtterance&,
                                         const LinguisticItem* item,
                                         std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (const char* group = FirstClass(*p, {"obstruent", "sonorant"})) {
    *out = group;
  } else {
    return TAVO_FAIL_("Cannot find manner group feature for \"%s\"", *p);
  }
  return true;
}

bool LinguisticAttributes::VoicingCF(const LinguisticUtterance&,
                                     const LinguisticItem* item,
                                     std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (const char* voicing = FirstClass(*p, {"voiced", "unvoiced"})) {
    *out = voicing;
  } else {
    return TAVO_FAIL_("Couldn't find voicing feature for \"%s\"", *p);
  }
  return true;
}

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

bool LinguisticAttributes::RoundingCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (const char* rounding = FirstClass(*p, {"rounded", "unrounded"})) {
    *out = rounding;
  } else {
    return TAVO_FAIL_("Couldn't find rounding feature for \"%s\"", *p);
  }
  return true;
}

bool LinguisticAttributes::TargetRoundingCF(const LinguisticUtterance& utt,
                                            const LinguisticItem* item,
                                            std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (!InList(*p, "diphthong", true)) return RoundingCF(utt, item, out);
  if (InList(*p, "target_rounded", true)) {
    *out = "rounded";
  } else if (InList(*p, "target_unrounded", true)) {
    *out = "unrounded";
  } else {
    return TAVO_FAIL_("Couldn't find rounding feature for \"%s\"", *p);
  }
  return true;
}

bool LinguisticAttributes::DiphthongCF(const LinguisticUtterance&,
                                       const LinguisticItem* item,
                                       std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (InList(*p, "diphthong", true)) {
    *out = "diphthong";
  } else if (InList(*p, "vowel", true) || InList(*p, "consonant", true)) {
    *out = "none";
  } else {
    return TAVO_FAIL_("Couldn't find diphthong feature for \"%s\"", *p);
  }
  return true;
}

bool LinguisticAttributes::QuantityCF(const LinguisticUtterance&,
                                      const LinguisticItem* item,
                                      std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (*p == "sil") {
    *out = "sil";
  } else if (!IsVowel(*p)) {
    *out = "none";
  } else if (const char* quantity = FirstClass(*p, {"long", "short"})) {
    *out = quantity;
  } else {
    return TAVO_FAIL_("Couldn't find quantity feature for \"%s\"", *p);
  }
  return true;
}

bool LinguisticAttributes::YNCF(const LinguisticUtterance&,
                                const LinguisticItem* item,
                                std::string* out) const {
  const std::string* p = PhoneName(item);
  if (p == nullptr) return false;
  if (!InList(*p, *out, true)) *out = "none";
  return true;
}

#undef TAVO_FAIL_

}  // namespace tavo
}  // namespace speech
