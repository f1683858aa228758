// ClassifyNAWRegexp: classifies non-standard words by the voice's regular
// expressions. The parameter block "text_norm.class_regexp" lists classes
// ("regexp_ids", in matching order), each with expressions ("regexps"),
// names for their groups ("subexps"), an optional semiotic class, an
// optional group that alone is labelled ("tag_only") and an optional
// verbalization style. The token texts are joined back into one string;
// every match that starts and ends on token boundaries labels its tokens as
// one item ("status" "say" on the first, "skip" on the others; the groups'
// texts and the chosen style in "re_match" on the first). A post-pass turns
// letter sequences the lexicon knows back into words and every non-standard
// word left unlabelled into a one-token "verbatim" item.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_REGEXP_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_REGEXP_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/regexp.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class ClassifyNAWRegexp : public TextNormalizerModule {
 public:
  ClassifyNAWRegexp(const TreeMap* params, const Lexicon* lexicon)
      : TextNormalizerModule(params, lexicon) {}

  // Reads the parameter block and compiles every expression; false after
  // one logged error.
  bool Setup() override;
  // Labels the matched items; false only when a class has no compiled
  // expressions (never after a successful Setup).
  bool LabelTokensWithRegexps(LinguisticUtterance* utt) const;
  // Labels, then runs the post-pass; returns the labelling's result.
  bool Run(SynthesisOutput* output) const override;

 private:
  struct Class {
    std::vector<std::unique_ptr<Regexp>> regexps;
    std::vector<std::string> group_names;
  };

  // Labels the tokens of one match of class `id` (definition `def`), when
  // it lies on token boundaries and no token of it is claimed.
  void LabelMatch(const std::string& id, const TreeMap& def, const Class& klass,
                  const RegMatch& match,
                  const std::vector<LinguisticItem*>& tokens,
                  const std::vector<int64_t>& starts,
                  const std::vector<int64_t>& ends,
                  LinguisticUtterance* utt) const;
  // The verbalization style of semiotic class `semiotic_class`: the
  // request's, else the class's preferred one, else the voice default.
  std::string Style(const std::string& semiotic_class, const TreeMap& def,
                    const LinguisticUtterance& utt) const;
  // Turns a letter sequence the voice lexicon knows into a word.
  void UnLetterSequence(LinguisticItem* token) const;

  std::vector<std::string> class_order_;
  std::map<std::string, Class> classes_;
  std::set<std::string> force_lseq_;
  std::string language_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CLASSIFY_NAW_CLASSIFY_NAW_REGEXP_H_
