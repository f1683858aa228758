// ResolveHomographsBasic: replaces every homograph placeholder ("HOM") of
// the word stream by one of its candidate word ids, without looking at the
// context: the first candidate listed in "text_norm.homographs.defaults",
// else the first candidate.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_BASIC_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_BASIC_H_

#include <set>
#include <string>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ResolveHomographsBasic : public TextNormalizerModule {
 public:
  ResolveHomographsBasic(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads the default word ids; false when they are not configured.
  bool Setup() override;
  // Resolves every placeholder; a placeholder without candidates stays.
  // Always true.
  bool Run(SynthesisOutput* output) const override;

 private:
  // Word ids that win whenever they are among the candidates.
  std::set<std::string> defaults_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_BASIC_H_
