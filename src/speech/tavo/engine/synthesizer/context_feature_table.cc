// The table of named context features and their evaluation.

#include <algorithm>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

// Several names share a function. The diphthong_tar_* names reuse the Target*CF functions, and
// every yes-or-no class shares YNCF, which CalculateFeature tells apart by name.
void LinguisticAttributes::RegisterFeatures() {
  typedef LinguisticAttributes LA;
  const struct {
    const char* name;
    FeatureFunction function;
  } kFeatures[] = {
      {"name", &LA::NameCF},
      {"left_stress", &LA::LeftStressCF},
      {"right_stress", &LA::RightStressCF},
      {"stress", &LA::StressCF},
      {"emphasis", &LA::EmphasisCF},
      {"phrasing", &LA::PhrasingCF},
      {"word_type", &LA::WordTypeCF},
      {"height", &LA::HeightCF},
      {"tar_height", &LA::TargetHeightCF},
      {"vpos", &LA::VposCF},
      {"tar_vpos", &LA::TargetVposCF},
      {"poa", &LA::PoaCF},
      {"manner", &LA::MannerCF},
      {"voicing", &LA::VoicingCF},
      {"rounding", &LA::RoundingCF},
      {"tar_rounding", &LA::TargetRoundingCF},
      {"voicing_type", &LA::TTSVoicingTypeCF},
      {"sonorant_pollution", &LA::SonorantPollution},
      {"description", &LA::DFTypeCF},
      {"diphthong", &LA::DiphthongCF},
      {"quantity", &LA::QuantityCF},
      {"manner_group", &LA::MannerGroupCF},
      {"diphthong_tar_height", &LA::TargetHeightCF},
      {"diphthong_tar_vpos", &LA::TargetVposCF},
      {"diphthong_tar_rounding", &LA::TargetRoundingCF},
      {"onset_consonant", &LA::YNCF},
      {"coda_consonant", &LA::YNCF},
      {"schwa_vowels", &LA::YNCF},
      {"full_vowels", &LA::YNCF},
      {"open_syllable_vowel", &LA::YNCF},
      {"closed_syllable_vowel", &LA::YNCF},
      {"one_initial", &LA::YNCF},
      {"three_initial", &LA::YNCF},
      {"one_final", &LA::YNCF},
      {"continuant", &LA::YNCF},
      {"retroflex", &LA::YNCF},
      {"strident", &LA::YNCF},
      {"high_vowel", &LA::YNCF},
      {"low_vowel", &LA::YNCF},
      {"coronal", &LA::YNCF},
      {"semi_vowel", &LA::YNCF},
      {"lax", &LA::YNCF},
      {"liquid", &LA::YNCF},
      {"forward_position_of_phoneme_in_syllable",
       &LA::ForwardPositionOfPhonemeInSyllable},
      {"backward_position_of_phoneme_in_syllable",
       &LA::BackwardPositionOfPhonemeInSyllable},
      {"forward_position_of_syllable_in_word",
       &LA::ForwardPositionOfSyllableInWord},
      {"backward_position_of_syllable_in_word",
       &LA::BackwardPositionOfSyllableInWord},
      {"forward_position_of_syllable_in_phrase",
       &LA::ForwardPositionOfSyllableInPhrase},
      {"backward_position_of_syllable_in_phrase",
       &LA::BackwardPositionOfSyllableInPhrase},
      {"num_stressed_syllables_before_this_in_phrase",
       &LA::NumStressedSyllablesBeforeThisInPhrase},
      {"num_stressed_syllables_after_this_in_phrase",
       &LA::NumStressedSyllablesAfterThisInPhrase},
      {"num_syllables_to_previous_stressed_syllable",
       &LA::NumSyllablesToPreviousStressedSyl},
      {"num_syllables_to_next_stressed_syllable",
       &LA::NumSyllablesToNextStressedSyl},
      {"num_content_words_before_this_in_phrase",
       &LA::NumContentWordsBeforeThisInPhrase},
      {"num_content_words_after_this_in_phrase",
       &LA::NumContentWordsAfterThisInPhrase},
      {"num_words_to_next_content_word", &LA::NumWordsToNextContentWord},
      {"num_words_to_previous_content_word",
       &LA::NumWordsToPreviousContentWord},
      {"backward_position_of_word_in_phrase",
       &LA::BackwardPositionOfWordInPhrase},
      {"forward_position_of_word_in_phrase",
       &LA::ForwardPositionOfWordInPhrase},
      {"forward_position_of_word_in_utterance",
       &LA::ForwardPositionOfWordInUtterance},
      {"backward_position_of_phrase_in_utterance",
       &LA::BackwardPositionOfPhraseInUtterance},
      {"forward_position_of_phrase_in_utterance",
       &LA::ForwardPositionOfPhraseInUtterance},
      {"tobi_end_tone", &LA::TobiEndTone},
      {"syllable_vowel_name", &LA::SyllableVowelName},
      {"word_pos", &LA::WordPOS},
      {"num_phonemes_in_syllable", &LA::NumPhonemesInSyllable},
      {"num_syllables_in_word", &LA::NumSyllablesInWord},
      {"num_syllables_in_phrase", &LA::NumSyllablesInPhrase},
      {"num_syllables_in_utterance", &LA::NumSyllablesInUtterance},
      {"num_words_in_phrase", &LA::NumWordsInPhrase},
      {"num_words_in_utterance", &LA::NumWordsInUtterance},
      {"num_phrases_in_utterance", &LA::NumPhrasesInUtterance},
  };
  // emplace leaves an existing key alone. A repeated name keeps its first function, and a second
  // registration adds nothing.
  for (const auto& feature : kFeatures) {
    feature_functions_.emplace(feature.name, feature.function);
  }
}

bool LinguisticAttributes::CalculateFeature(const LinguisticUtterance* utt,
                                            const std::string& name,
                                            const LinguisticItem* item,
                                            std::string* out) const {
  // The name is looked up first, so an unknown name returns before `out` is written, even when
  // `utt` or `out` is null.
  auto found = feature_functions_.find(name);
  if (found == feature_functions_.end()) {
    TAVO_ERROR("Couldn't find definition for feature: %s", name.c_str());
    return false;
  }
  if (utt == nullptr || out == nullptr) {
    TAVO_ERROR("No utterance or output for feature %s", name.c_str());
    return false;
  }
  // The yes-or-no classes share one function, which learns from the output
  // which class it tests.
  if (found->second == &LinguisticAttributes::YNCF) *out = name;
  // The member-function pointer is called on this object with `item` as given, possibly null. When
  // the function fails, this error line follows whatever that function logged itself.
  if ((this->*found->second)(*utt, item, out)) return true;
  TAVO_ERROR("Failed to calculate feature for %s", name.c_str());
  return false;
}

// unordered_map iteration order is unspecified, so the keys are copied and sorted. std::string's
// operator< compares bytes, so "coda_consonant" sorts before "continuant" and any name with an
// underscore at the shared position sorts before a letter.
std::vector<std::string> LinguisticAttributes::FeatureNames() const {
  std::vector<std::string> names;
  names.reserve(feature_functions_.size());
  for (const auto& entry : feature_functions_) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavo
}  // namespace speech
