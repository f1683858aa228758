// Reading the homograph placeholders that the verbalizing step leaves in
// the word stream: a word named "HOM" whose "homographs" list holds the
// candidate word ids.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_HOMOGRAPH_PLACEHOLDER_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_HOMOGRAPH_PLACEHOLDER_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/ling_arch/linguistic_item.h"

namespace speech {
namespace tavo {

// Whether the word is a placeholder (its "name" is exactly "HOM"); false for
// a word without a string "name", after the error of WordName.
bool IsHomographPlaceholder(const LinguisticItem& word);

// The candidates of a placeholder in stored order; null, after an error,
// when "homographs" is missing or not a list of strings. An empty list is
// a list.
const std::vector<std::string>* HomographCandidates(const LinguisticItem& word);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_HOMOGRAPH_PLACEHOLDER_H_
