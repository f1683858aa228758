// Counts and positions over whole phrases, word streams and syllable streams
// for the positional context features, made once per utterance instead of
// walking a phrase again for every syllable and phone (which made the cost
// of an utterance grow with the square of its length).
//
// While a ScopedContextCounts lives, the features this thread computes over
// its utterance read the counts; elsewhere they walk the items as before.
// The counts are made lazily from the items as they are at the first
// question, so the structure (phrases, tokens, words, syllables, segments),
// the words' names and the syllables' "stress" must not change meanwhile.
// Each table is made by the same walk the feature would make, so the values
// are the same; wherever a walk would fail (a nameless phrase or word), no
// table is made and the feature walks as before, with its error.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_CONTEXT_COUNTS_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_CONTEXT_COUNTS_H_

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "speech/tavo/engine/ling_arch/linguistic_item.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace tavo {

class LinguisticAttributes;

class ContextCounts {
 public:
  // The syllables and words of one phrase (its great-grandchildren and
  // grandchildren), each item's 1-based position among them and the
  // number of syllables with "stress" "1" up to and including each.
  struct Phrase {
    int syllables = 0;
    int words = 0;
    int stressed = 0;
    std::unordered_map<const LinguisticItem*, int> syllable_position;
    std::unordered_map<const LinguisticItem*, int> word_position;
    std::unordered_map<const LinguisticItem*, int> stressed_through;
  };
  // Over the whole stream of phrases a phrase belongs to: syllables, words,
  // and the words before each word's first appearance.
  struct PhraseStream {
    int syllables = 0;
    int words = 0;
    std::unordered_map<const LinguisticItem*, int> words_before;
  };
  // The word walks of one word: function words up to the next content word
  // and content words up to the next silence, backwards and forwards.
  struct WordWalks {
    int function_before = 0;
    int function_after = 0;
    int content_before = 0;
    int content_after = 0;
  };
  // Distances to the nearest stressed syllable before and after (0: none).
  struct StressDistances {
    int before = 0;
    int after = 0;
  };
  // An item's 1-based position among its parent's daughters and their
  // number.
  struct Place {
    int position = 0;
    int total = 0;
  };

  ContextCounts(const LinguisticUtterance* utt,
                const LinguisticAttributes* attributes);
  ContextCounts(const ContextCounts&) = delete;
  ContextCounts& operator=(const ContextCounts&) = delete;

  // The counts in force on this thread for `utt`, or null.
  static ContextCounts* Active(const LinguisticUtterance& utt);

  const Phrase& ForPhrase(const LinguisticItem* phrase);
  const PhraseStream& ForPhraseStream(const LinguisticItem* phrase);
  // Null when a word of the stream has no name.
  const WordWalks* ForWord(const LinguisticItem* word);
  const StressDistances& ForSyllable(const LinguisticItem* syllable);
  // Where `item` stands among the daughters of `parent` (position 0 when
  // the walk over them does not meet it).
  Place Among(const LinguisticItem* parent, const LinguisticItem* item);
  // The position of the phrase of utt's phrase stream holding `token`
  // (counted by the phrase rule), and the number of phrases; false when a
  // phrase has no name or no phrase holds the token.
  bool PhraseOf(const LinguisticItem* token, int* position);
  bool NumberOfPhrases(int* count);

 private:
  friend class ScopedContextCounts;

  void MakeWordWalks(const LinguisticItem* word);
  void MakeStressDistances(const LinguisticItem* syllable);
  void MakeUtterancePhrases();

  const LinguisticUtterance* const utt_;
  const LinguisticAttributes* const attributes_;
  ContextCounts* previous_ = nullptr;
  std::unordered_map<const LinguisticItem*, std::unique_ptr<Phrase>> phrases_;
  std::unordered_map<const LinguisticItem*, std::shared_ptr<PhraseStream>>
      phrase_streams_;
  // Words of streams that have a nameless word map to null.
  std::unordered_map<const LinguisticItem*, std::unique_ptr<WordWalks>> words_;
  std::unordered_map<const LinguisticItem*, StressDistances> syllables_;
  struct PairHash {
    size_t operator()(const std::pair<const LinguisticItem*,
                                      const LinguisticItem*>& p) const {
      return std::hash<const void*>()(p.first) * 31 +
             std::hash<const void*>()(p.second);
    }
  };
  std::unordered_map<std::pair<const LinguisticItem*, const LinguisticItem*>,
                     int, PairHash>
      daughter_positions_;
  std::unordered_map<const LinguisticItem*, int> daughter_counts_;
  bool utterance_phrases_made_ = false;
  bool utterance_phrases_valid_ = false;
  int number_of_phrases_ = 0;
  std::unordered_map<const LinguisticItem*, int> token_phrase_;
};

// Puts counts for `utt` in force on this thread for its lifetime.
class ScopedContextCounts {
 public:
  ScopedContextCounts(const LinguisticUtterance* utt,
                      const LinguisticAttributes* attributes);
  ~ScopedContextCounts();
  ScopedContextCounts(const ScopedContextCounts&) = delete;
  ScopedContextCounts& operator=(const ScopedContextCounts&) = delete;

 private:
  ContextCounts counts_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_CONTEXT_COUNTS_H_
