/*
 * Recognizes homograph placeholders by their "name" and fetches their candidate lists, logging a
 * list that is missing or of the wrong kind.
 */
#include "speech/tavo/engine/text_normalizer/resolve_homographs/homograph_placeholder.h"

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"

namespace speech {
namespace tavo {

bool IsHomographPlaceholder(const LinguisticItem& word) {
  const std::string* name = WordName(word);
  return name != nullptr && *name == "HOM";
}

const std::vector<std::string>* HomographCandidates(
    const LinguisticItem& word) {
  const std::vector<std::string>* list = StringListParam(word, "homographs");
  // The logged text is the whole word through ToString. The null is still returned, and callers
  // skip the word.
  if (list == nullptr) {
    Logger::Error("Homograph placeholder without a list of candidates: %s",
                  word.ToString().c_str());
  }
  return list;
}

}  // namespace tavo
}  // namespace speech
