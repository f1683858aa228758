// TokenizerSorvi: the markup tokenizer of every first-generation request.
// Text goes through the owned plain tokenizer (or, with
// "text_norm.brutal_tokenize", is cut at blanks and tabs only); words and
// word ids become one token each; a typed value (pause, number, time, date,
// money, measure, telephone, verbatim, letters) becomes one placeholder token
// whose "parse" map holds the value; then the Say's voice modification and
// alternative are written onto its tokens.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_SORVI_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_SORVI_H_

#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_basic.h"
#include "speech/tavo/engine/text_normalizer/tokenizer/tokenizer_markup.h"

namespace speech {
namespace tavo {

class TokenizerSorvi : public TokenizerMarkup {
 public:
  TokenizerSorvi() = default;

  // Sets up the base (whose failure only leaves every user entry with a
  // pronunciation refused) and the plain tokenizer, and reads
  // "text_norm.brutal_tokenize". False, after an error naming the key, only
  // when a tokenizer parameter holds a value of the wrong kind.
  bool Setup(const TreeMap* params) override;
  bool ProcessSay(LinguisticUtterance* utterance, const markup::Say& say,
                  const markup::Style& style) const override;
  // A token with "phrase_break" true, "type" "PUNCT" and an empty "name".
  void AddPhraseToUtt(LinguisticUtterance* utterance) const override;
  // Converts each of the sentence's params into `features`, in order; false
  // (after "Error creating Value.") at the first that cannot be converted.
  bool AddParams(const markup::Sentence& sentence, TreeMap* features) const;

 private:
  // Fills the placeholder `token` from the Say's typed value; the Say's item
  // count, or -1 (logged) when the Say holds no value this tokenizer
  // handles. A date given as text replaces the placeholder by its tokens.
  int ProcessTypedSay(LinguisticUtterance* utterance, const markup::Say& say,
                      LinguisticItem* token) const;
  // Writes the Say's voice modification and alternative onto its items,
  // `first` to the stream's tail (`count` items). Nothing when the Say made
  // no item.
  void AddVoiceModAndAlternative(LinguisticUtterance* utterance,
                                 const markup::Say& say, LinguisticItem* first,
                                 int count) const;

  TokenizerBasic basic_;
  bool brutal_tokenize_ = false;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_SORVI_H_
