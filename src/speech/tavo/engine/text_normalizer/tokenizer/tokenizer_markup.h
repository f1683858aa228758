// TokenizerMarkup: the base of the first-generation markup tokenizers. It
// turns one markup Sentence into the token stream of a new utterance framed
// by a phrase-break token at each end, leaving each Say to the subclass, and
// checks the request's own lexicon entries against the voice's phonotactic
// rules before adding them to the request lexicon.
//
// One tokenizer is made, set up and used per request.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_MARKUP_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_MARKUP_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/regexp.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/phonology/lexicon/combined_lexicon.h"
#include "speech/tavo/engine/phonology/phonotactics/phonotactics.h"
#include "speech/tavo/public/virelle_markup.pb.h"

namespace speech {
namespace tavo {

class TokenizerMarkup {
 public:
  TokenizerMarkup() = default;
  TokenizerMarkup(const TokenizerMarkup&) = delete;
  TokenizerMarkup& operator=(const TokenizerMarkup&) = delete;
  virtual ~TokenizerMarkup() = default;

  // Compiles "phonotactics.spelling_definition" when present and reads the
  // phonotactic tables; returns whether the tables could be read.
  virtual bool Setup(const TreeMap* params);
  // Appends the tokens of one Say to the token stream; false (logged) when
  // the Say cannot be tokenised.
  virtual bool ProcessSay(LinguisticUtterance* utterance,
                          const markup::Say& say,
                          const markup::Style& style) const = 0;
  // Appends one phrase-break token.
  virtual void AddPhraseToUtt(LinguisticUtterance* utterance) const = 0;

  // A new utterance (the caller's) holding a phrase break, the tokens of
  // every Say in order and a phrase break; null when a Say fails.
  LinguisticUtterance* TextStringToTokens(
      const markup::Sentence& sentence) const;

  // Checks every entry of the sentence and adds the ones without findings
  // to `lexicon`; each refused entry is logged with all its findings. An
  // entry named "sil" is neither checked nor added (logged, not refused).
  // True when no entry was refused.
  bool CheckAndAddLexiconEntries(const markup::Sentence& sentence,
                                 CombinedLexicon* lexicon) const;

 protected:
  // The findings of one pronunciation of `entry`, appended to `reports`.
  void CheckPronunciation(
      const LexiconProto::Entry& entry, const LexiconProto::Pronunciation& pron,
      std::vector<LexiconCheckerTavo1::Report>* reports) const;

  Phonotactics phonotactics_;
  Regexp spelling_definition_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_TOKENIZER_TOKENIZER_MARKUP_H_
