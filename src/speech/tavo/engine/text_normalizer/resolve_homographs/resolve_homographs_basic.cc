/*
 * Resolves each homograph placeholder without looking at context. Setup loads the set of default
 * word ids. Run walks the words from the head and writes the chosen candidate into "name".
 */
#include "speech/tavo/engine/text_normalizer/resolve_homographs/resolve_homographs_basic.h"

#include <vector>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/text_normalizer/core/module_inputs.h"
#include "speech/tavo/engine/text_normalizer/resolve_homographs/homograph_placeholder.h"

namespace speech {
namespace tavo {

bool ResolveHomographsBasic::Setup() {
  const char kPath[] = "text_norm.homographs.defaults";
  // Presence is checked first, so a missing path gets this message. A value of the wrong kind is
  // left to ReadStringSet to reject.
  if (params_ == nullptr || !params_->dot_contains(kPath)) {
    TAVO_ERROR(
        "Textnorm params does not contain definitions of defaultvariants "
        "textnorm.homographs.defaults = { \"a_determinant\", \"...\" }");
    return false;
  }
  return ReadStringSet(*params_, kPath, &defaults_);
}

bool ResolveHomographsBasic::Run(SynthesisOutput* output) const {
  if (output == nullptr || output->utterance_ == nullptr) return true;
  for (LinguisticItem* word = output->utterance_->words().head();
       word != nullptr; word = word->next()) {
    if (!IsHomographPlaceholder(*word)) continue;
    const std::vector<std::string>* candidates = HomographCandidates(*word);
    if (candidates == nullptr || candidates->empty()) continue;
    // The order of the candidates decides. With candidates c, b and defaults b, c, the loop stops
    // at c. When no default is among the candidates, the front one stays.
    const std::string* chosen = &candidates->front();
    for (const std::string& candidate : *candidates) {
      if (defaults_.count(candidate) != 0) {
        chosen = &candidate;
        break;
      }
    }
    // The "homographs" list stays on the word, but its name is no longer exactly "HOM", so a
    // second Run leaves it alone.
    word->set("name", *chosen);
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
