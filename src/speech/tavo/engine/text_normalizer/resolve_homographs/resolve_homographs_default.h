// ResolveHomographsDefault: replaces every homograph placeholder ("HOM") of
// the word stream by one candidate, chosen by a cascade of context rules
// from the block "text_norm.homographs": a proper name after or before the
// word, particular words right before or after it, the semiotic class of
// the nearest word before or after it, and finally a default word id per
// spelling. ResolveHomographsEn is the same resolver under another name.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_DEFAULT_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_DEFAULT_H_

#include <set>
#include <string>
#include <vector>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ResolveHomographsDefault : public TextNormalizerModule {
 public:
  ResolveHomographsDefault(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads the rules; false when "default", "follow_proper" or
  // "before_proper" is missing. With a combined voice lexicon it warns
  // about every disagreement between the defaults and the lexicon's
  // homographs.
  bool Setup() override;
  // Resolves every placeholder; false when a placeholder that reaches the
  // default rule has no "spelling" (later placeholders then stay).
  bool Run(SynthesisOutput* output) const override;

 protected:
  // Whether `list` holds the neighbour's "spelling", or its "name" when it
  // has no spelling.
  bool WordInVector(const std::vector<std::string>& list,
                    const LinguisticItem& word) const;

 private:
  // Warns about the defaults that disagree with the lexicon's homographs.
  void CheckDefaultsAgainstLexicon() const;

  // Spelling key (apostrophes as "_apos_") to word id; points into params_.
  const TreeMap* default_ = nullptr;
  std::set<std::string> follow_proper_;
  std::set<std::string> before_proper_;
  // Word id to a list of strings; null when not configured.
  const TreeMap* before_word_ = nullptr;
  const TreeMap* follow_word_ = nullptr;
  const TreeMap* before_semclass_ = nullptr;
  const TreeMap* follow_semclass_ = nullptr;
};

class ResolveHomographsEn : public ResolveHomographsDefault {
 public:
  ResolveHomographsEn(const TreeMap* params, const Lexicon* lexicon)
      : ResolveHomographsDefault(params, lexicon) {}
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_DEFAULT_H_
