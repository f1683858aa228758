// LinguisticBuilder: turns the words of a linguistic utterance into
// syllables and segments and builds the phonetic unit list from them.
//
// For each word FillPronFromLexicon finds the pronunciation (given on the
// word as "pron", or looked up by its "variant" in the request's lexicon or
// the voice lexicon), appends one syllable item per syllable and one segment
// item per phone, and copies the word's voicing, emphasis and duration
// settings to the segments. Pronunciation text: phone tokens separated by
// blanks, "." between syllables, a stress name of the voice's "stress" list
// attached to the vowel, "sil" for silence.
//
// FillSpecification then names the unit items (one per phone, or
// one per diphone) and evaluates on them the context features the voice's
// unit-feature parameter (kUnitFeaturesKey) asks for:
//   phone mode:   <key>.<relation>.<position> { "feature" ... }
//   diphone mode: <key>.<side>.<relation>.<position> { ... }
// stored in each item's "mf" map under "relation+position+feature" (with
// "side+" in front in diphone mode). Side "left" evaluates from the left
// phone, "joint" joins the values of the target's predecessor and the target
// with "-", any other side evaluates from the right phone.
//
// The builder owns nothing; it lives on the stack for one request.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_BUILDER_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_BUILDER_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

class LinguisticBuilder {
 public:
  // Keeps the four pointers; `request_lexicon` may be null.
  LinguisticBuilder(const TreeMap* params, const Lexicon* lexicon,
                    Lexicon* request_lexicon,
                    const LinguisticAttributes* attributes);
  LinguisticBuilder(const LinguisticBuilder&) = delete;
  LinguisticBuilder& operator=(const LinguisticBuilder&) = delete;
  virtual ~LinguisticBuilder() = default;

  // Appends the syllables and segments of `word` (an item of utt's word
  // stream). False, after an error and with nothing appended, when the word
  // has no pronunciation.
  virtual bool FillPronFromLexicon(LinguisticUtterance* utt,
                                   LinguisticItem* word) const;

  // Names the unit items and fills their context features, in
  // phone or diphone mode as the parameter "unit_type" says ("diphone" for
  // diphones). With `with_times` the items also get the utterance's name
  // and times from their segments. False after an error line.
  bool FillSpecification(LinguisticUtterance* utt, bool with_times) const;
  bool FillPhoneSpecification(LinguisticUtterance* utt, bool with_times) const;
  bool FillDiphoneSpecification(LinguisticUtterance* utt,
                                bool with_times) const;

  // The segment at which a context feature of `item` (a segment) is
  // evaluated: climb to the level of `relation` ("segment", "syllable",
  // "word", "token", "phrase", "utterance"), step along that level by
  // `position` ("this", "prev", "next", "prev_prev", "next_next"; "phrase"
  // steps skip one pause phrase named "sil"), and come down to its first
  // segment ("this" and the next positions) or its last ("prev" positions).
  // A context that does not exist gives `item` itself. Null after an error
  // for an unknown relation or position, and for "utterance" with any
  // position but "this".
  const LinguisticItem* NavigateUtterance(const LinguisticItem* item,
                                          const std::string& relation,
                                          const std::string& position) const;

  // Copies the features of the comma-separated `names` that a word has (the
  // first word excepted) to every unit item under the word's
  // segments. Always true.
  bool PropagateFeatureFromWordLevelToSpecification(
      const std::string& names, LinguisticUtterance* utt) const;

  // The linguistic attributes; fatal when there are none.
  const LinguisticAttributes* cf() const;

 private:
  // Evaluates `feature` on `target` into `value`; "phon_pos" reads the label
  // of the target's unit item when `phon_pos_from_item` is set.
  // False, with no message of its own, when it cannot be computed.
  bool Evaluate(const LinguisticUtterance& utt, const std::string& feature,
                const LinguisticItem* target, bool phon_pos_from_item,
                std::string* value) const;
  // The common start of both modes: the unit-feature map (null after an
  // error), the segments' "stress" and the phone positions.
  const TreeMap* StartUnitFeatures(LinguisticUtterance* utt, bool diphone,
                                   const char* missing_message) const;

  const TreeMap* params_;
  const Lexicon* lexicon_;
  Lexicon* request_lexicon_;
  const LinguisticAttributes* attributes_;
};

// The first and last segment of `word` (across its syllables; a syllable
// without segments is passed over). False when the word has none.
bool WordSegmentRun(const LinguisticItem& word, LinguisticItem** first,
                    LinguisticItem** last);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_LINGUISTIC_BUILDER_H_
