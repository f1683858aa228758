// LinguisticAttributes: a voice's compiled knowledge about its phones.
//
// Init compiles it once from the voice's merged parameter map:
//   phone_defs.all      { "a" "b" ... } ;  every phone, in index order
//   phone_defs.<class>  { ... } ;          named phone classes ("vowel", ...)
//   features.<key>      { ... } ;          ordered attribute value sets
// Afterwards the object is read-only: it answers phone-class membership,
// numbers phones and attribute values (unit-selection voices store these
// indices, so a value's position in its list is part of the voice data),
// evaluates the 72 named context features on utterance items, and labels
// the phones of an utterance with their positions in syllable and word.
//
// Context features are strings. The item handed to a feature is a segment;
// its syllable is its parent, the syllable's word its parent, then the token
// and the phrase. A feature that cannot be computed logs one error and
// returns false; a null item or a missing link where a feature climbs is
// such a failure.
//
// Built on the initialising thread, then only read (no locks).

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_ATTRIBUTES_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_ATTRIBUTES_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "speech/tavo/engine/common/core/bidirectional_map.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/synthesizer/phone_mapping.h"

namespace speech {
namespace tavo {

class LinguisticAttributes {
 public:
  // The ordered attribute value sets, in field order.
  enum Attribute {
    kStress,
    kEmphasis,
    kPhrasing,
    kWordType,
    kSonorantPollution,
    kHeight,
    kVpos,
    kRounding,
    kVoicing,
    kPoa,
    kManner,
    kVowel,
    kDiphthongTarHeight,
    kDiphthongTarVpos,
    kDiphthongTarRounding,
    kQuantity,
    kMannerGroup,
    kOnsetConsonant,
    kCodaConsonant,
    kSchwaVowels,
    kFullVowels,
    kOpenSyllableVowel,
    kClosedSyllableVowel,
    kOneInitial,
    kThreeInitial,
    kOneFinal,
    kContinuant,
    kRetroflex,
    kStrident,
    kHighVowel,
    kLowVowel,
    kCoronal,
    kSemiVowel,
    kLax,
    kLiquid,
    kNumAttributes,
  };

  // A context feature: writes the value of one item into `out`.
  typedef bool (LinguisticAttributes::*FeatureFunction)(
      const LinguisticUtterance& utt, const LinguisticItem* item,
      std::string* out) const;

  LinguisticAttributes();
  LinguisticAttributes(const LinguisticAttributes&) = delete;
  LinguisticAttributes& operator=(const LinguisticAttributes&) = delete;

  // Compiles the phone definitions and attribute lists of `params`. Once it
  // has succeeded, later calls return true and change nothing. False, after
  // an error naming the key, when "phone_defs", its "all", "features" or its
  // "stress" is missing, when one of the lists read is not a list of strings
  // or holds more than 32768 names; the object then stays empty and a later
  // call tries again.
  bool Init(const TreeMap& params);
  bool initialized() const { return initialized_; }

  // Whether `phone` belongs to the phone class `phone_class`. An undefined
  // class holds nothing; with `log_missing` it is logged as an error.
  bool InList(const std::string& phone, const std::string& phone_class,
              bool log_missing) const;
  // InList(phone, "vowel", true).
  bool IsVowel(const std::string& phone) const;

  const PhoneMapping& phone_mapping() const { return phone_mapping_; }
  const BidirectionalMap<short>& attribute(Attribute a) const {
    return attributes_[a];
  }
  // The attribute map named `map_name` ("stress", "wordtype", "retroflex",
  // ...), or null.
  const BidirectionalMap<short>* FindAttribute(
      const std::string& map_name) const;

  // Evaluates the context feature `name` on `item` (passed on unchanged, may
  // be null) into `out`. False, after an error, for an unknown name (then
  // `out` is untouched) or when the feature fails.
  bool CalculateFeature(const LinguisticUtterance* utt, const std::string& name,
                        const LinguisticItem* item, std::string* out) const;
  // The registered feature names, in byte order.
  std::vector<std::string> FeatureNames() const;

  // Writes the position label of every phone ("#i13", "v", "f22#", ...) as
  // "phon_pos" into the "mf" map of its first unit item; with
  // `diphone` the label is joined to the previous one ("v-f12"). Silence
  // segments also get "#sil#" on themselves. False, after an error, when a
  // word or segment has no name or a syllable has no word.
  bool SetPhonePositions(LinguisticUtterance* utt, bool diphone) const;

  // The manner of articulation of `phone` ("sil", "none" for vowels, or the
  // first manner class holding it); false, after an error, when none does.
  bool Manner(const std::string& phone, std::string* out) const;

  // Positional and counting features.
  bool ForwardPositionOfPhonemeInSyllable(const LinguisticUtterance& utt,
                                          const LinguisticItem* item,
                                          std::string* out) const;
  bool BackwardPositionOfPhonemeInSyllable(const LinguisticUtterance& utt,
                                           const LinguisticItem* item,
                                           std::string* out) const;
  bool ForwardPositionOfSyllableInWord(const LinguisticUtterance& utt,
                                       const LinguisticItem* item,
                                       std::string* out) const;
  bool BackwardPositionOfSyllableInWord(const LinguisticUtterance& utt,
                                        const LinguisticItem* item,
                                        std::string* out) const;
  bool ForwardPositionOfSyllableInPhrase(const LinguisticUtterance& utt,
                                         const LinguisticItem* item,
                                         std::string* out) const;
  bool BackwardPositionOfSyllableInPhrase(const LinguisticUtterance& utt,
                                          const LinguisticItem* item,
                                          std::string* out) const;
  bool ForwardPositionOfWordInPhrase(const LinguisticUtterance& utt,
                                     const LinguisticItem* item,
                                     std::string* out) const;
  bool BackwardPositionOfWordInPhrase(const LinguisticUtterance& utt,
                                      const LinguisticItem* item,
                                      std::string* out) const;
  bool ForwardPositionOfWordInUtterance(const LinguisticUtterance& utt,
                                        const LinguisticItem* item,
                                        std::string* out) const;
  bool ForwardPositionOfPhraseInUtterance(const LinguisticUtterance& utt,
                                          const LinguisticItem* item,
                                          std::string* out) const;
  bool BackwardPositionOfPhraseInUtterance(const LinguisticUtterance& utt,
                                           const LinguisticItem* item,
                                           std::string* out) const;
  bool NumPhrasesInUtterance(const LinguisticUtterance& utt,
                             const LinguisticItem* item,
                             std::string* out) const;
  bool NumPhonemesInSyllable(const LinguisticUtterance& utt,
                             const LinguisticItem* item,
                             std::string* out) const;
  bool NumSyllablesInWord(const LinguisticUtterance& utt,
                          const LinguisticItem* item, std::string* out) const;
  bool NumSyllablesInPhrase(const LinguisticUtterance& utt,
                            const LinguisticItem* item, std::string* out) const;
  bool NumWordsInPhrase(const LinguisticUtterance& utt,
                        const LinguisticItem* item, std::string* out) const;
  bool NumSyllablesInUtterance(const LinguisticUtterance& utt,
                               const LinguisticItem* item,
                               std::string* out) const;
  bool NumWordsInUtterance(const LinguisticUtterance& utt,
                           const LinguisticItem* item, std::string* out) const;
  bool NumWordsToPreviousContentWord(const LinguisticUtterance& utt,
                                     const LinguisticItem* item,
                                     std::string* out) const;
  bool NumWordsToNextContentWord(const LinguisticUtterance& utt,
                                 const LinguisticItem* item,
                                 std::string* out) const;
  bool NumContentWordsBeforeThisInPhrase(const LinguisticUtterance& utt,
                                         const LinguisticItem* item,
                                         std::string* out) const;
  bool NumContentWordsAfterThisInPhrase(const LinguisticUtterance& utt,
                                        const LinguisticItem* item,
                                        std::string* out) const;
  bool NumSyllablesToPreviousStressedSyl(const LinguisticUtterance& utt,
                                         const LinguisticItem* item,
                                         std::string* out) const;
  bool NumSyllablesToNextStressedSyl(const LinguisticUtterance& utt,
                                     const LinguisticItem* item,
                                     std::string* out) const;
  bool NumStressedSyllablesBeforeThisInPhrase(const LinguisticUtterance& utt,
                                              const LinguisticItem* item,
                                              std::string* out) const;
  bool NumStressedSyllablesAfterThisInPhrase(const LinguisticUtterance& utt,
                                             const LinguisticItem* item,
                                             std::string* out) const;

  // Helpers of the positional features. Phrase count by the counting rule
  // (0 after a phrase without name); phrase position of `token` (-999 when
  // no phrase holds it); 1-based position of `item` among its parent's
  // daughters (0 when not found) or its grandparent's grandchildren (-999);
  // syllables of the phrase up to and including `syllable` whose `key` is
  // "1" (-999 when not found).
  int NumberOfPhrasesInUtterance(const LinguisticUtterance& utt) const;
  int ForwardPositionOfPhraseInUtteranceInt(const LinguisticUtterance& utt,
                                            const LinguisticItem* token) const;
  int ForwardPositionInt(const LinguisticItem* item) const;
  int ForwardPositionInt2(const LinguisticItem* item) const;
  int NumBefore3(const LinguisticItem* syllable, const std::string& key) const;

  // Phone-attribute features.
  bool NameCF(const LinguisticUtterance& utt, const LinguisticItem* item,
              std::string* out) const;
  bool DFTypeCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                std::string* out) const;
  bool HeightCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                std::string* out) const;
  bool TargetHeightCF(const LinguisticUtterance& utt,
                      const LinguisticItem* item, std::string* out) const;
  bool VposCF(const LinguisticUtterance& utt, const LinguisticItem* item,
              std::string* out) const;
  bool TargetVposCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                    std::string* out) const;
  bool PoaCF(const LinguisticUtterance& utt, const LinguisticItem* item,
             std::string* out) const;
  bool MannerCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                std::string* out) const;
  bool MannerGroupCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                     std::string* out) const;
  bool VoicingCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                 std::string* out) const;
  bool TTSVoicingTypeCF(const LinguisticUtterance& utt,
                        const LinguisticItem* item, std::string* out) const;
  bool RoundingCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                  std::string* out) const;
  bool TargetRoundingCF(const LinguisticUtterance& utt,
                        const LinguisticItem* item, std::string* out) const;
  bool DiphthongCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                   std::string* out) const;
  bool QuantityCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                  std::string* out) const;
  // Tests the phone class named by the incoming content of `out`:
  // CalculateFeature puts the registered name there first.
  bool YNCF(const LinguisticUtterance& utt, const LinguisticItem* item,
            std::string* out) const;

  // Word, stress, emphasis and phrasing features.
  bool WordTypeCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                  std::string* out) const;
  bool WordPOS(const LinguisticUtterance& utt, const LinguisticItem* item,
               std::string* out) const;
  bool TobiEndTone(const LinguisticUtterance& utt, const LinguisticItem* item,
                   std::string* out) const;
  bool StressCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                std::string* out) const;
  bool RightStressCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                     std::string* out) const;
  bool LeftStressCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                    std::string* out) const;
  bool EmphasisCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                  std::string* out) const;
  bool PhrasingCF(const LinguisticUtterance& utt, const LinguisticItem* item,
                  std::string* out) const;
  bool SyllableVowelName(const LinguisticUtterance& utt,
                         const LinguisticItem* item, std::string* out) const;
  bool SonorantPollution(const LinguisticUtterance& utt,
                         const LinguisticItem* item, std::string* out) const;

 private:
  // Enters the 72 named features into feature_functions_.
  void RegisterFeatures();
  // Whether the word item is a function word (its name in "word_type").
  bool IsFunctionWord(const std::string& word_name) const;
  // The syllables whose stress is "1" in the phrase of `syllable`: up to and
  // including it in `before` (-999 when it is not met), all in `total`.
  // False, after an error, when the chain up to the phrase is broken.
  bool CountStressed(const LinguisticItem* syllable, const std::string& key,
                     int* before, int* total) const;
  // CountStressed of "stress" for the syllable of `phrase`, from the
  // utterance's ContextCounts when in force.
  void StressedInPhrase(const LinguisticUtterance& utt,
                        const LinguisticItem* phrase,
                        const LinguisticItem* syllable, int* before,
                        int* total) const;

  std::unordered_map<std::string, FeatureFunction> feature_functions_;
  std::unordered_map<std::string, std::unordered_set<std::string>>
      phone_classes_;
  PhoneMapping phone_mapping_;
  std::vector<BidirectionalMap<short>> attributes_;
  bool initialized_ = false;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_ATTRIBUTES_H_
