/*
 * Builds, once per utterance, the tables the positional context features would otherwise get by
 * walking items: word and syllable positions per phrase, totals per phrase stream, function and
 * content word walks per word, distances to stressed syllables, daughter positions and each
 * token's phrase. Each accessor fills its table lazily on the first question and answers later
 * ones from the map. Tables that cover a whole stream are filled for every item of that stream at
 * once, so one walk serves all of them. ScopedContextCounts pushes an instance as this thread's
 * active counts and pops it on destruction.
 */
#include "speech/tavo/engine/synthesizer/context_counts.h"

#include <string>

#include "speech/tavo/engine/synthesizer/context_feature_items.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"

namespace speech {
namespace tavo {

using context_features::FeatureIs;
using context_features::ForEachDaughter;
using context_features::ForEachGrandchild;
using context_features::ForEachGreatGrandchild;
using context_features::PhraseStep;
using context_features::StringFeature;

namespace {

// The innermost ScopedContextCounts on this thread. Each scope saves the earlier value in
// previous_, so nested scopes unwind like a stack.
thread_local ContextCounts* active_counts = nullptr;

// The items of the stream holding `item`, from its head.
std::vector<const LinguisticItem*> StreamOf(const LinguisticItem* item) {
  while (item->prev() != nullptr) item = item->prev();
  std::vector<const LinguisticItem*> items;
  for (; item != nullptr; item = item->next()) items.push_back(item);
  return items;
}

// A walk's count that met a nameless word.
constexpr int kFailed = -1;

// What a word walk needs of a word.
struct WordKind {
  bool named = false;
  bool silence = false;
  bool content = false;
};

// A word walk's count past the neighbour, from the neighbour's own walk in
// the same direction: function words stop at a content word, content words
// are counted up to a silence; a silence ends both.
int FunctionWalk(const WordKind& neighbour, int neighbour_walk) {
  if (!neighbour.named) return kFailed;
  if (neighbour.silence || neighbour.content) return 0;
  // A failure anywhere further along carries through. Example: for "the of pilot", "of" gets 1
  // from "the" (0 + 1), so "pilot" gets 1 + 1 = 2.
  return neighbour_walk == kFailed ? kFailed : neighbour_walk + 1;
}

int ContentWalk(const WordKind& neighbour, int neighbour_walk) {
  if (!neighbour.named) return kFailed;
  if (neighbour.silence) return 0;
  if (neighbour_walk == kFailed) return kFailed;
  // A function word passes the neighbour's count through unchanged and a content word adds one.
  // Example: for "pilot the tiny", "the" gets 0 + 1 = 1 after it, so "pilot" also gets 1.
  return neighbour_walk + (neighbour.content ? 1 : 0);
}

// The distance to a stressed syllable past the neighbour.
int StressWalk(bool neighbour_stressed, int neighbour_walk) {
  if (neighbour_stressed) return 1;
  // Zero means no stressed syllable on that side, and it stays zero past unstressed syllables.
  // Example: with stress 1 0 0, the second syllable gets 1 before and the third gets 2.
  return neighbour_walk == 0 ? 0 : neighbour_walk + 1;
}

}  // namespace

ContextCounts::ContextCounts(const LinguisticUtterance* utt,
                             const LinguisticAttributes* attributes)
    : utt_(utt), attributes_(attributes) {}

ContextCounts* ContextCounts::Active(const LinguisticUtterance& utt) {
  // Counts made for another utterance give null, so the feature walks the items itself.
  return active_counts != nullptr && active_counts->utt_ == &utt ? active_counts
                                                                 : nullptr;
}

const ContextCounts::Phrase& ContextCounts::ForPhrase(
    const LinguisticItem* phrase) {
  // operator[] inserts an empty slot on the first question, and the null check then tells whether
  // this phrase is already counted.
  std::unique_ptr<Phrase>& slot = phrases_[phrase];
  if (slot != nullptr) return *slot;
  slot.reset(new Phrase);
  Phrase& counts = *slot;
  // Later appearances overwrite earlier ones, as the walks of the
  // features find the last.
  ForEachGrandchild(phrase, [&counts](const LinguisticItem* word) {
    counts.word_position[word] = ++counts.words;
    return true;
  });
  ForEachGreatGrandchild(phrase, [&counts](const LinguisticItem* syllable) {
    counts.syllable_position[syllable] = ++counts.syllables;
    if (FeatureIs(syllable, "stress", "1")) ++counts.stressed;
    // The running total includes this syllable when it is stressed.
    counts.stressed_through[syllable] = counts.stressed;
    return true;
  });
  return counts;
}

const ContextCounts::PhraseStream& ContextCounts::ForPhraseStream(
    const LinguisticItem* phrase) {
  auto found = phrase_streams_.find(phrase);
  if (found != phrase_streams_.end()) return *found->second;
  // One object is shared by every phrase of the stream, so a question from any of them finds it at
  // the lookup above.
  auto counts = std::make_shared<PhraseStream>();
  for (const LinguisticItem* p : StreamOf(phrase)) {
    phrase_streams_[p] = counts;
    ForEachGrandchild(p, [&counts](const LinguisticItem* word) {
      // emplace keeps the first entry, so a repeated word keeps the count of words before its
      // first appearance. The post-increment gives the first word 0.
      counts->words_before.emplace(word, counts->words++);
      return true;
    });
    ForEachGreatGrandchild(p, [&counts](const LinguisticItem*) {
      ++counts->syllables;
      return true;
    });
  }
  return *counts;
}

const ContextCounts::WordWalks* ContextCounts::ForWord(
    const LinguisticItem* word) {
  auto found = words_.find(word);
  if (found == words_.end()) {
    // MakeWordWalks enters every word of the stream, this one included, so the second find
    // succeeds.
    MakeWordWalks(word);
    found = words_.find(word);
  }
  return found->second.get();
}

void ContextCounts::MakeWordWalks(const LinguisticItem* word) {
  const std::vector<const LinguisticItem*> words = StreamOf(word);
  const int n = static_cast<int>(words.size());
  std::vector<WordKind> kinds(n);
  for (int i = 0; i < n; ++i) {
    const std::string* name = StringFeature(words[i], "name");
    // A nameless word keeps named false, which makes any walk that crosses it fail.
    if (name == nullptr) continue;
    kinds[i].named = true;
    kinds[i].silence = *name == "sil";
    kinds[i].content =
        !kinds[i].silence && !attributes_->InList(*name, "word_type", true);
  }
  std::vector<WordWalks> walks(n);
  // The backward walks build on the left neighbour's, so the head word keeps 0. The pass below
  // mirrors this from the tail.
  for (int i = 1; i < n; ++i) {
    walks[i].function_before =
        FunctionWalk(kinds[i - 1], walks[i - 1].function_before);
    walks[i].content_before =
        ContentWalk(kinds[i - 1], walks[i - 1].content_before);
  }
  for (int i = n - 2; i >= 0; --i) {
    walks[i].function_after =
        FunctionWalk(kinds[i + 1], walks[i + 1].function_after);
    walks[i].content_after =
        ContentWalk(kinds[i + 1], walks[i + 1].content_after);
  }
  for (int i = 0; i < n; ++i) {
    const WordWalks& w = walks[i];
    const bool failed =
        w.function_before == kFailed || w.function_after == kFailed ||
        w.content_before == kFailed || w.content_after == kFailed;
    // A word with a failed walk still gets an entry, but a null one, so the stream is not rebuilt
    // and ForWord returns null.
    words_[words[i]].reset(failed ? nullptr : new WordWalks(w));
  }
}

const ContextCounts::StressDistances& ContextCounts::ForSyllable(
    const LinguisticItem* syllable) {
  auto found = syllables_.find(syllable);
  if (found == syllables_.end()) {
    MakeStressDistances(syllable);
    found = syllables_.find(syllable);
  }
  return found->second;
}

void ContextCounts::MakeStressDistances(const LinguisticItem* syllable) {
  const std::vector<const LinguisticItem*> syllables = StreamOf(syllable);
  const int n = static_cast<int>(syllables.size());
  std::vector<char> stressed(n);
  for (int i = 0; i < n; ++i) {
    stressed[i] = FeatureIs(syllables[i], "stress", "1");
  }
  std::vector<StressDistances> distances(n);
  for (int i = 1; i < n; ++i) {
    distances[i].before = StressWalk(stressed[i - 1], distances[i - 1].before);
  }
  for (int i = n - 2; i >= 0; --i) {
    distances[i].after = StressWalk(stressed[i + 1], distances[i + 1].after);
  }
  for (int i = 0; i < n; ++i) syllables_[syllables[i]] = distances[i];
}

ContextCounts::Place ContextCounts::Among(const LinguisticItem* parent,
                                          const LinguisticItem* item) {
  auto count = daughter_counts_.find(parent);
  // The first question about a parent numbers all its daughters; daughter_counts_ then marks the
  // parent as done.
  if (count == daughter_counts_.end()) {
    int total = 0;
    ForEachDaughter(parent, [&](const LinguisticItem* daughter) {
      daughter_positions_[{parent, daughter}] = ++total;
      return true;
    });
    count = daughter_counts_.emplace(parent, total).first;
  }
  Place place;
  place.total = count->second;
  auto position = daughter_positions_.find({parent, item});
  if (position != daughter_positions_.end()) place.position = position->second;
  return place;
}

void ContextCounts::MakeUtterancePhrases() {
  // Set before the walk so an early return on a nameless phrase is not redone; valid stays false
  // in that case.
  utterance_phrases_made_ = true;
  int position = 1;
  for (const LinguisticItem* phrase = utt_->phrases().head(); phrase != nullptr;
       phrase = phrase->next()) {
    ForEachDaughter(phrase, [this, position](const LinguisticItem* token) {
      token_phrase_.emplace(token, position);
      return true;
    });
    // A nameless phrase fails the features; they walk and say so.
    if (StringFeature(phrase, "name") == nullptr) return;
    // Position starts at 1 and grows by the PhraseStep of each named phrase. The value after the
    // last phrase is stored as the count.
    position += PhraseStep(phrase);
  }
  number_of_phrases_ = position;
  utterance_phrases_valid_ = true;
}

bool ContextCounts::PhraseOf(const LinguisticItem* token, int* position) {
  if (!utterance_phrases_made_) MakeUtterancePhrases();
  // A single nameless phrase makes both this method and NumberOfPhrases return false for every
  // token.
  if (!utterance_phrases_valid_) return false;
  auto found = token_phrase_.find(token);
  if (found == token_phrase_.end()) return false;
  *position = found->second;
  return true;
}

bool ContextCounts::NumberOfPhrases(int* count) {
  if (!utterance_phrases_made_) MakeUtterancePhrases();
  if (!utterance_phrases_valid_) return false;
  *count = number_of_phrases_;
  return true;
}

ScopedContextCounts::ScopedContextCounts(const LinguisticUtterance* utt,
                                         const LinguisticAttributes* attributes)
    : counts_(utt, attributes) {
  counts_.previous_ = active_counts;
  // The counts are read only while this object lives, so scopes must end in the reverse order they
  // began.
  active_counts = &counts_;
}

ScopedContextCounts::~ScopedContextCounts() {
  active_counts = counts_.previous_;
}

}  // namespace tavo
}  // namespace speech
