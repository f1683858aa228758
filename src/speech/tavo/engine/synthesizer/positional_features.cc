// Context features that place a segment in the utterance's hierarchy:
// positions and counts of phones, syllables, words and phrases, and the
// distances to content words and stressed syllables. Over an utterance
// with ContextCounts in force (context_counts.h) the counts come from
// tables made once; elsewhere every call walks the utterance afresh.

#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/context_counts.h"
#include "speech/tavo/engine/synthesizer/context_feature_items.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

using context_features::Ancestor;
using context_features::CountDaughters;
using context_features::FeatureIs;
using context_features::ForEachDaughter;
using context_features::ForEachGrandchild;
using context_features::ForEachGreatGrandchild;
using context_features::LogErrorForItem;
using context_features::PhraseStep;
using context_features::StringFeature;

namespace {

// The value of a failed position search.
constexpr int kNotFound = -999;

// Ancestor levels above a segment.
constexpr int kSyllable = 1;
constexpr int kWord = 2;
constexpr int kToken = 3;
constexpr int kPhrase = 4;

// Shared message for every failed position search; callers pick their own fallback value (0 or
// -999).
void LogNotFound() { TAVO_ERROR("Cannot find the position of a given item."); }

// Overwrites `out` with the decimal text of `value`, so -999 is written as "-999". It always
// returns true, which lets the feature functions end with `return Write(...)`.
bool Write(int value, std::string* out) {
  *out = std::to_string(value);
  return true;
}

// Where `target` stands among the items a walk visits.
struct Place {
  int position = 0;  // 1-based; 0 when the walk does not meet it.
  int total = 0;     // Items visited.
};

// `walk(visit)` calls visit(item) for each item in order.
template <typename Walk>
Place Locate(Walk&& walk, const LinguisticItem* target) {
  Place place;
  // Counts every visited item and remembers the 1-based place where `target` was met; with several
  // matches the last one wins. Callers that only want a count pass nullptr as `target`.
  walk([&place, target](const LinguisticItem* item) {
    ++place.total;
    if (item == target) place.position = place.total;
    // Returning true asks the walk to keep going, so `total` covers every item and not just the
    // items up to `target`.
    return true;
  });
  return place;
}

// Adds `count(phrase)` over every phrase from the first one of the stream
// holding `phrase`.
template <typename Count>
int SumOverPhrases(const LinguisticItem* phrase, Count&& count) {
  while (phrase->prev() != nullptr) phrase = phrase->prev();
  // Rewinding to the first phrase first means the sum covers the whole phrase stream, so every
  // segment of the utterance gets the same total whichever phrase it sits in.
  int sum = 0;
  for (; phrase != nullptr; phrase = phrase->next()) sum += count(phrase);
  return sum;
}

// Counts the phrase's grandchildren, the words under its tokens, by walking them with no target.
int WordsOf(const LinguisticItem* phrase) {
  return Locate([phrase](auto visit) { ForEachGrandchild(phrase, visit); },
                nullptr)
      .total;
}

// Counts the phrase's great-grandchildren, the syllables under its words, by walking them with no
// target.
int SyllablesOf(const LinguisticItem* phrase) {
  return Locate([phrase](auto visit) { ForEachGreatGrandchild(phrase, visit); },
                nullptr)
      .total;
}

// Reads the count from the ContextCounts table when one is active, and walks the phrase otherwise.
int WordsOf(const LinguisticUtterance& utt, const LinguisticItem* phrase) {
  ContextCounts* counts = ContextCounts::Active(utt);
  return counts != nullptr ? counts->ForPhrase(phrase).words : WordsOf(phrase);
}

int SyllablesOf(const LinguisticUtterance& utt, const LinguisticItem* phrase) {
  ContextCounts* counts = ContextCounts::Active(utt);
  return counts != nullptr ? counts->ForPhrase(phrase).syllables
                           : SyllablesOf(phrase);
}

// The position of the last appearance of `item` in `positions`, 0 when it
// has none.
int PositionIn(const std::unordered_map<const LinguisticItem*, int>& positions,
               const LinguisticItem* item) {
  // Positions are 1-based, so 0 can stand for "absent" without clashing with a real place.
  auto found = positions.find(item);
  return found != positions.end() ? found->second : 0;
}

// The position of `syllable` among the syllables of `phrase`, -999 (after
// an error) when it is not there, and their number.
Place SyllableInPhrase(const LinguisticUtterance& utt,
                       const LinguisticItem* phrase,
                       const LinguisticItem* syllable) {
  Place place;
  // The table path and the walk give the same Place: `total` is the phrase's syllable count and
  // `position` is 0 when the syllable is missing.
  if (ContextCounts* counts = ContextCounts::Active(utt)) {
    const ContextCounts::Phrase& table = counts->ForPhrase(phrase);
    place.total = table.syllables;
    place.position = PositionIn(table.syllable_position, syllable);
  } else {
    place =
        Locate([phrase](auto visit) { ForEachGreatGrandchild(phrase, visit); },
               syllable);
  }
  // Both paths mark a miss as 0, and it becomes -999 here. A backward position built as total + 1
  // - position then comes out as total + 1000, e.g. 1004 for a 4-syllable phrase.
  if (place.position == 0) {
    LogNotFound();
    place.position = kNotFound;
  }
  return place;
}

// The number of daughters of `parent`.
int Daughters(const LinguisticUtterance& utt, const LinguisticItem* parent) {
  ContextCounts* counts = ContextCounts::Active(utt);
  // Among with a null item asks the table only for the number of daughters.
  return counts != nullptr ? counts->Among(parent, nullptr).total
                           : CountDaughters(parent);
}

}  // namespace

int LinguisticAttributes::NumberOfPhrasesInUtterance(
    const LinguisticUtterance& utt) const {
  // The count starts at 1 and PhraseStep of each phrase is added to it. With no phrases at all,
  // the result is 1.
  int count = 1;
  ContextCounts* counts = ContextCounts::Active(utt);
  if (counts != nullptr && counts->NumberOfPhrases(&count)) return count;
  // Reset because the table lookup failed, so the walk starts from 1 whatever that lookup left in
  // `count`.
  count = 1;
  for (const LinguisticItem* phrase = utt.phrases().head(); phrase != nullptr;
       phrase = phrase->next()) {
    const int step = PhraseStep(phrase);
    // A negative step makes the whole count 0, not a partial sum.
    if (step < 0) return 0;
    count += step;
  }
  return count;
}

int LinguisticAttributes::ForwardPositionOfPhraseInUtteranceInt(
    const LinguisticUtterance& utt, const LinguisticItem* token) const {
  // Steps of the phrases before the token's phrase are added to 1. The token's own phrase is
  // matched before its step is read, so a broken phrase after the match does not affect the
  // result.
  int position = 1;
  ContextCounts* counts = ContextCounts::Active(utt);
  if (counts != nullptr && counts->PhraseOf(token, &position)) return position;
  position = 1;
  for (const LinguisticItem* phrase = utt.phrases().head(); phrase != nullptr;
       phrase = phrase->next()) {
    // The visitor stops the walk at the token, and ForEachDaughter then reports false, so `holds`
    // is true exactly when this phrase has the token as a daughter.
    const bool holds = !ForEachDaughter(
        phrase, [token](const LinguisticItem* d) { return d != token; });
    if (holds) return position;
    const int step = PhraseStep(phrase);
    // A negative step for a phrase before the token's phrase gives -999, the same value as a token
    // that no phrase holds.
    if (step < 0) return kNotFound;
    position += step;
  }
  // Reached when no phrase holds the token, e.g. after the phrases are dropped. A backward
  // position then becomes count + 1 + 999.
  TAVO_ERROR("Failed to find token in phrase");
  return kNotFound;
}

int LinguisticAttributes::ForwardPositionInt(const LinguisticItem* item) const {
  const LinguisticItem* parent = item != nullptr ? item->parent() : nullptr;
  // The item's 1-based place among its parent's daughters, i.e. among its siblings.
  const Place place =
      Locate([parent](auto visit) { ForEachDaughter(parent, visit); }, item);
  // Unlike most searches here, a miss or a null item gives 0, not -999.
  if (item == nullptr || place.position == 0) {
    LogNotFound();
    return 0;
  }
  return place.position;
}

int LinguisticAttributes::ForwardPositionInt2(
    const LinguisticItem* item) const {
  // The item's 1-based place among all grandchildren of its grandparent, across sibling parents.
  // For a word, that is its place among all words of the phrase whatever token holds them.
  const LinguisticItem* parent = item != nullptr ? item->parent() : nullptr;
  const LinguisticItem* grandparent =
      parent != nullptr ? parent->parent() : nullptr;
  const Place place = Locate(
      [grandparent](auto visit) { ForEachGrandchild(grandparent, visit); },
      item);
  // A miss or a null item gives -999 here, unlike ForwardPositionInt.
  if (item == nullptr || place.position == 0) {
    LogNotFound();
    return kNotFound;
  }
  return place.position;
}

namespace {

// ForwardPositionInt of `item` over `utt`.
int DaughterPosition(const LinguisticAttributes& attributes,
                     const LinguisticUtterance& utt,
                     const LinguisticItem* item) {
  // Keeps ForwardPositionInt's conventions on the table path: 0 with a logged error on a miss, and
  // a null item goes to the walk so it gets the same handling.
  ContextCounts* counts = ContextCounts::Active(utt);
  if (counts == nullptr || item == nullptr) {
    return attributes.ForwardPositionInt(item);
  }
  const int position = counts->Among(item->parent(), item).position;
  if (position == 0) LogNotFound();
  return position;
}

// ForwardPositionInt2 of the word `word` over `utt`.
int WordPosition(const LinguisticAttributes& attributes,
                 const LinguisticUtterance& utt, const LinguisticItem* word) {
  ContextCounts* counts = ContextCounts::Active(utt);
  const LinguisticItem* parent = word != nullptr ? word->parent() : nullptr;
  // Without a table, or when the word has no token or phrase above it, the walk handles it so the
  // error value stays -999.
  if (counts == nullptr || parent == nullptr || parent->parent() == nullptr) {
    return attributes.ForwardPositionInt2(word);
  }
  const int position =
      PositionIn(counts->ForPhrase(parent->parent()).word_position, word);
  if (position != 0) return position;
  LogNotFound();
  return kNotFound;
}

}  // namespace

bool LinguisticAttributes::CountStressed(const LinguisticItem* syllable,
                                         const std::string& key, int* before,
                                         int* total) const {
  // Level 3 above a syllable is its phrase: syllable, word, token, phrase.
  const LinguisticItem* phrase = Ancestor(syllable, 3, "NumBefore3");
  if (phrase == nullptr) return false;
  // `count` is raised before the comparison, so `before` counts the stressed syllables up to and
  // including `syllable`. Example: stresses 0,1 with the target second gives before = 1.
  int count = 0;
  *before = kNotFound;
  ForEachGreatGrandchild(phrase, [&](const LinguisticItem* s) {
    // A syllable without the key counts as unstressed.
    if (FeatureIs(s, key.c_str(), "1")) ++count;
    if (s == syllable) *before = count;
    return true;
  });
  *total = count;
  // A syllable that is not met leaves `before` at -999 but still returns true, because the phrase
  // was found. `total` is always filled.
  if (*before == kNotFound) LogNotFound();
  return true;
}

int LinguisticAttributes::NumBefore3(const LinguisticItem* syllable,
                                     const std::string& key) const {
  int before = kNotFound;
  int total = 0;
  // -999 both when the syllable has no phrase ancestor and when the phrase does not hold it.
  return CountStressed(syllable, key, &before, &total) ? before : kNotFound;
}

bool LinguisticAttributes::ForwardPositionOfPhonemeInSyllable(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  if (!Ancestor(item, kSyllable, "ForwardPositionOfPhonemeInSyllable")) {
    return false;
  }
  // The segment's place among its syllable's phones.
  return Write(DaughterPosition(*this, utt, item), out);
}

bool LinguisticAttributes::BackwardPositionOfPhonemeInSyllable(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* syllable =
      Ancestor(item, kSyllable, "BackwardPositionOfPhonemeInSyllable");
  if (syllable == nullptr) return false;
  // Backward is count + 1 - forward. Example: "l" in the 3-phone "l @ t" is at 1 forward and 3 + 1
  // - 1 = 3 backward.
  return Write(
      Daughters(utt, syllable) + 1 - DaughterPosition(*this, utt, item), out);
}

bool LinguisticAttributes::ForwardPositionOfSyllableInWord(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  if (!Ancestor(item, kWord, "ForwardPositionOfSyllableInWord")) return false;
  // `item->parent()` is the segment's syllable, placed among its word's syllables.
  return Write(DaughterPosition(*this, utt, item->parent()), out);
}

bool LinguisticAttributes::BackwardPositionOfSyllableInWord(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* word =
      Ancestor(item, kWord, "BackwardPositionOfSyllableInWord");
  if (word == nullptr) return false;
  // Example: in "pilot" = "p ai | l @ t", the first syllable is 1 forward and 2 + 1 - 1 = 2
  // backward.
  return Write(
      Daughters(utt, word) + 1 - DaughterPosition(*this, utt, item->parent()),
      out);
}

bool LinguisticAttributes::ForwardPositionOfSyllableInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "ForwardPositionOfSyllableInPhrase");
  if (phrase == nullptr) return false;
  // The syllable's place among all syllables of the phrase. A miss gives -999 after a logged
  // error.
  return Write(SyllableInPhrase(utt, phrase, item->parent()).position, out);
}

bool LinguisticAttributes::BackwardPositionOfSyllableInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "BackwardPositionOfSyllableInPhrase");
  if (phrase == nullptr) return false;
  const Place place = SyllableInPhrase(utt, phrase, item->parent());
  // On a miss this is total + 1000, since SyllableInPhrase returned -999.
  return Write(place.total + 1 - place.position, out);
}

bool LinguisticAttributes::ForwardPositionOfWordInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  if (!Ancestor(item, kPhrase, "ForwardPositionOfWordInPhrase")) return false;
  // Relies on the phrase-level ancestor check having found the segment's word, two parents up.
  return Write(WordPosition(*this, utt, item->parent()->parent()), out);
}

bool LinguisticAttributes::BackwardPositionOfWordInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "BackwardPositionOfWordInPhrase");
  if (phrase == nullptr) return false;
  // Backward is the phrase's word count + 1 - forward.
  return Write(WordsOf(utt, phrase) + 1 -
                   WordPosition(*this, utt, item->parent()->parent()),
               out);
}

bool LinguisticAttributes::ForwardPositionOfWordInUtterance(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "ForwardPositionOfWordInUtterance");
  if (phrase == nullptr) return false;
  // The result is 0-based: the number of words before this one across the whole phrase stream. The
  // utterance's first word gets 0.
  const LinguisticItem* word = item->parent()->parent();
  if (ContextCounts* counts = ContextCounts::Active(utt)) {
    const ContextCounts::PhraseStream& stream = counts->ForPhraseStream(phrase);
    auto found = stream.words_before.find(word);
    // A word missing from the table gets the stream's word total, as the walk below does when it
    // never meets the word.
    return Write(
        found != stream.words_before.end() ? found->second : stream.words, out);
  }
  while (phrase->prev() != nullptr) phrase = phrase->prev();
  int before = 0;
  bool met = false;
  // Stops after the phrase holding the word, so later phrases are never walked.
  for (; phrase != nullptr && !met; phrase = phrase->next()) {
    ForEachGrandchild(phrase, [&](const LinguisticItem* w) {
      if (w == word) {
        met = true;
        // Stopping here keeps the word itself and the words after it out of `before`.
        return false;
      }
      ++before;
      return true;
    });
  }
  return Write(before, out);
}

bool LinguisticAttributes::ForwardPositionOfPhraseInUtterance(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* token =
      Ancestor(item, kToken, "ForwardPositionOfPhraseInUtterance");
  if (token == nullptr) return false;
  // `token` is the segment's ancestor three levels up, above syllable and word.
  return Write(ForwardPositionOfPhraseInUtteranceInt(utt, token), out);
}

bool LinguisticAttributes::BackwardPositionOfPhraseInUtterance(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* token =
      Ancestor(item, kToken, "BackwardPositionOfPhraseInUtterance");
  if (token == nullptr) return false;
  // Example: with 2 phrases, the second one is 2 + 1 - 2 = 1 backward. A failed forward (-999)
  // gives 1002, and a phrase count of 0 from a broken phrase can give 0.
  return Write(NumberOfPhrasesInUtterance(utt) + 1 -
                   ForwardPositionOfPhraseInUtteranceInt(utt, token),
               out);
}

bool LinguisticAttributes::NumPhrasesInUtterance(const LinguisticUtterance& utt,
                                                 const LinguisticItem* item,
                                                 std::string* out) const {
  // A level-0 check on the segment itself only gates the utterance-wide count.
  if (!Ancestor(item, 0, "NumPhrasesInUtterance")) return false;
  return Write(NumberOfPhrasesInUtterance(utt), out);
}

bool LinguisticAttributes::NumPhonemesInSyllable(const LinguisticUtterance& utt,
                                                 const LinguisticItem* item,
                                                 std::string* out) const {
  const LinguisticItem* syllable =
      Ancestor(item, kSyllable, "NumPhonemesInSyllable");
  // Write runs only when the syllable exists; otherwise the feature fails with false and `out` is
  // left untouched.
  return syllable != nullptr && Write(Daughters(utt, syllable), out);
}

bool LinguisticAttributes::NumSyllablesInWord(const LinguisticUtterance& utt,
                                              const LinguisticItem* item,
                                              std::string* out) const {
  const LinguisticItem* word = Ancestor(item, kWord, "NumSyllablesInWord");
  return word != nullptr && Write(Daughters(utt, word), out);
}

bool LinguisticAttributes::NumSyllablesInPhrase(const LinguisticUtterance& utt,
                                                const LinguisticItem* item,
                                                std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "NumSyllablesInPhrase");
  return phrase != nullptr && Write(SyllablesOf(utt, phrase), out);
}

bool LinguisticAttributes::NumWordsInPhrase(const LinguisticUtterance& utt,
                                            const LinguisticItem* item,
                                            std::string* out) const {
  const LinguisticItem* phrase = Ancestor(item, kPhrase, "NumWordsInPhrase");
  return phrase != nullptr && Write(WordsOf(utt, phrase), out);
}

bool LinguisticAttributes::NumSyllablesInUtterance(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "NumSyllablesInUtterance");
  if (phrase == nullptr) return false;
  // The table gives the stream-wide total directly. Otherwise every phrase from the first one is
  // walked and summed.
  if (ContextCounts* counts = ContextCounts::Active(utt)) {
    return Write(counts->ForPhraseStream(phrase).syllables, out);
  }
  return Write(
      SumOverPhrases(phrase,
                     [](const LinguisticItem* p) { return SyllablesOf(p); }),
      out);
}

bool LinguisticAttributes::NumWordsInUtterance(const LinguisticUtterance& utt,
                                               const LinguisticItem* item,
                                               std::string* out) const {
  const LinguisticItem* phrase = Ancestor(item, kPhrase, "NumWordsInUtterance");
  if (phrase == nullptr) return false;
  // Same split as the syllable total: the table's stream count, or a sum over all phrases.
  if (ContextCounts* counts = ContextCounts::Active(utt)) {
    return Write(counts->ForPhraseStream(phrase).words, out);
  }
  return Write(SumOverPhrases(
                   phrase, [](const LinguisticItem* p) { return WordsOf(p); }),
               out);
}

namespace {

// What a content-word walk counts and where it stops.
enum class WordWalk {
  kFunctionWordsToContentWord,  // Function words until a content word.
  kContentWordsToSilence,       // Content words until a silence word.
};

// Walks the word stream from the segment's word (excluded) backwards or
// forwards; a silence word ends every walk. `missing_parent` is the error
// for a segment without word.
bool WalkWords(const LinguisticAttributes& attributes,
               const LinguisticUtterance& utt, const LinguisticItem* item,
               bool backwards, WordWalk kind, const char* function,
               const char* missing_parent, std::string* out) {
  // The word walk runs over the word stream, so it crosses phrase items; only a "sil" word or the
  // end of the stream stops it.
  if (!Ancestor(item, 0, function)) return false;
  const LinguisticItem* syllable = item->parent();
  const LinguisticItem* word =
      syllable != nullptr ? syllable->parent() : nullptr;
  if (word == nullptr) {
    TAVO_ERROR("%s", missing_parent);
    return false;
  }
  ContextCounts* counts = ContextCounts::Active(utt);
  // The table is used only when it has an entry for this word; otherwise the code falls through to
  // the walk.
  if (const ContextCounts::WordWalks* walks =
          counts != nullptr ? counts->ForWord(word) : nullptr) {
    if (kind == WordWalk::kFunctionWordsToContentWord) {
      return Write(backwards ? walks->function_before : walks->function_after,
                   out);
    }
    return Write(backwards ? walks->content_before : walks->content_after, out);
  }
  int count = 0;
  // Starting from the neighbour leaves the segment's own word out of both kinds of count.
  for (const LinguisticItem* w = backwards ? word->prev() : word->next();
       w != nullptr; w = backwards ? w->prev() : w->next()) {
    const std::string* name = StringFeature(w, "name");
    // A nameless word ends the feature with false, and nothing is written.
    if (name == nullptr) {
      LogErrorForItem("Word doesn't have name!", w);
      return false;
    }
    // Silence stops both kinds of walk without being counted.
    if (*name == "sil") break;
    // A word counts as content when InList does not find its name in the word_type list.
    const bool content = !attributes.InList(*name, "word_type", true);
    // Example backwards from "tiny": "a" and "of" are function words, then "pilot" is content,
    // giving 2. A walk that reaches silence first gives the function words seen so far.
    if (kind == WordWalk::kFunctionWordsToContentWord) {
      if (content) break;
      ++count;
    } else if (content) {
      ++count;
    }
  }
  return Write(count, out);
}

// Walks the syllable stream from the segment's syllable (excluded) to the
// first stressed syllable: its distance, or 0 at the end of the stream.
bool StressDistance(const LinguisticUtterance& utt, const LinguisticItem* item,
                    bool backwards, const char* function,
                    const char* missing_parent, std::string* out) {
  if (!Ancestor(item, 0, function)) return false;
  const LinguisticItem* syllable = item->parent();
  // A segment with no syllable is an error, not a zero distance.
  if (syllable == nullptr) {
    TAVO_ERROR("%s", missing_parent);
    return false;
  }
  if (ContextCounts* counts = ContextCounts::Active(utt)) {
    const ContextCounts::StressDistances& distances =
        counts->ForSyllable(syllable);
    return Write(backwards ? distances.before : distances.after, out);
  }
  // Counts syllable steps to the nearest stressed one, crossing silence and phrases. Example from
  // "l @ t" forward: "@ n" 1, "@" 2, "t ai" 3, so the result is 3.
  int distance = 0;
  for (const LinguisticItem* s = backwards ? syllable->prev()
                                           : syllable->next();
       s != nullptr; s = backwards ? s->prev() : s->next()) {
    ++distance;
    if (FeatureIs(s, "stress", "1")) return Write(distance, out);
  }
  // 0 also means no stressed syllable before the end of the stream, so it is not a distance.
  return Write(0, out);
}

}  // namespace

bool LinguisticAttributes::NumWordsToPreviousContentWord(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  return WalkWords(*this, utt, item, true,
                   WordWalk::kFunctionWordsToContentWord,
                   "NumWordsToPreviousContentWord",
                   "Missing parent in NumWordsToPreviousContentWord", out);
}

bool LinguisticAttributes::NumWordsToNextContentWord(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  return WalkWords(*this, utt, item, false,
                   WordWalk::kFunctionWordsToContentWord,
                   "NumWordsToNextContentWord",
                   "Missing parent in NumWordsToNextContentWord.", out);
}

bool LinguisticAttributes::NumContentWordsBeforeThisInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  return WalkWords(*this, utt, item, true, WordWalk::kContentWordsToSilence,
                   "NumContentWordsBeforeThisInPhrase",
                   "Missing parent in NumContentWordsBeforeThisInPhrase", out);
}

bool LinguisticAttributes::NumContentWordsAfterThisInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  return WalkWords(*this, utt, item, false, WordWalk::kContentWordsToSilence,
                   "NumContentWordsAfterThisInPhrase",
                   "Missing parent in NumContentWordsAfterThisInPhrase", out);
}

bool LinguisticAttributes::NumSyllablesToPreviousStressedSyl(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  return StressDistance(utt, item, true, "NumSyllablesToPreviousStressedSyl",
                        "Missing parent in NumSyllablesToPreviousStressedSyl",
                        out);
}

bool LinguisticAttributes::NumSyllablesToNextStressedSyl(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  return StressDistance(utt, item, false, "NumSyllablesToNextStressedSyl",
                        "Missing parent in NumSyllablesToNextStressedSyl", out);
}

bool LinguisticAttributes::NumStressedSyllablesBeforeThisInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "NumStressedSyllablesBeforeThisInPhrase");
  if (phrase == nullptr) return false;
  int before = kNotFound;
  int total = 0;
  // StressedInPhrase leaves `before` at -999 when the syllable cannot be placed, and -999 is then
  // written as is.
  StressedInPhrase(utt, phrase, item->parent(), &before, &total);
  return Write(before, out);
}

bool LinguisticAttributes::NumStressedSyllablesAfterThisInPhrase(
    const LinguisticUtterance& utt, const LinguisticItem* item,
    std::string* out) const {
  const LinguisticItem* phrase =
      Ancestor(item, kPhrase, "NumStressedSyllablesAfterThisInPhrase");
  if (phrase == nullptr) return false;
  int before = kNotFound;
  int total = 0;
  StressedInPhrase(utt, phrase, item->parent(), &before, &total);
  // Because `before` includes the syllable itself, a stressed syllable is not counted after
  // itself. Example: total 1 and before 1 give 0. A miss gives total + 999.
  return Write(total - before, out);
}

void LinguisticAttributes::StressedInPhrase(const LinguisticUtterance& utt,
                                            const LinguisticItem* phrase,
                                            const LinguisticItem* syllable,
                                            int* before, int* total) const {
  ContextCounts* counts = ContextCounts::Active(utt);
  if (counts == nullptr) {
    // The walk finds the phrase from the syllable itself, so `phrase` is used only on the table
    // path.
    CountStressed(syllable, "stress", before, total);
    return;
  }
  const ContextCounts::Phrase& table = counts->ForPhrase(phrase);
  *total = table.stressed;
  // `stressed_through` holds counts up to and including each syllable, matching what CountStressed
  // computes.
  auto found = table.stressed_through.find(syllable);
  if (found != table.stressed_through.end()) {
    *before = found->second;
  } else {
    *before = kNotFound;
    LogNotFound();
  }
}

}  // namespace tavo
}  // namespace speech
