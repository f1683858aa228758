// Reading the items of a linguistic utterance for the context features and
// the phone positions: string features, daughter runs, ancestors, and the
// error line that carries an item's feature text.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_CONTEXT_FEATURE_ITEMS_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_CONTEXT_FEATURE_ITEMS_H_

#include <string>

#include "speech/tavo/engine/ling_arch/linguistic_item.h"

namespace speech {
namespace tavo {
namespace context_features {

// Logs the error "<message> Item dump: <features of item>", or "NULL" for
// the dump of a null item.
void LogErrorForItem(const std::string& message, const LinguisticItem* item);

// The string stored under `key`, or null when the item is null, lacks the
// key or holds another kind of value there.
const std::string* StringFeature(const LinguisticItem* item, const char* key);

// Whether the string under `key` is exactly `value`.
bool FeatureIs(const LinguisticItem* item, const char* key, const char* value);

// The ancestor `levels` steps above `item` (0: the item itself). A null
// item, or a missing parent on the way, logs "<function>: missing item" or
// "<function>: missing parent" with the item where the chain broke, and
// gives null.
const LinguisticItem* Ancestor(const LinguisticItem* item, int levels,
                               const char* function);

// Calls visit(daughter) for the daughters of `item` from the first along
// next links up to and including the last (a run cut short by a missing
// link ends there). A visit returning false stops the walk; the result is
// false then.
template <typename Visit>
bool ForEachDaughter(const LinguisticItem* item, Visit&& visit) {
  if (item == nullptr) return true;
  const LinguisticItem* last = item->last_daughter();
  for (const LinguisticItem* d = item->first_daughter(); d != nullptr;
       d = d->next()) {
    if (!visit(d)) return false;
    if (d == last) break;
  }
  return true;
}

// The same one and two levels further down: the words of a phrase (through
// its tokens) and the syllables of a phrase (through tokens and words).
template <typename Visit>
bool ForEachGrandchild(const LinguisticItem* item, Visit&& visit) {
  return ForEachDaughter(item, [&visit](const LinguisticItem* daughter) {
    return ForEachDaughter(daughter, visit);
  });
}
template <typename Visit>
bool ForEachGreatGrandchild(const LinguisticItem* item, Visit&& visit) {
  return ForEachGrandchild(item, [&visit](const LinguisticItem* grandchild) {
    return ForEachDaughter(grandchild, visit);
  });
}

// The number of daughters of `item`.
int CountDaughters(const LinguisticItem* item);

// The phrase counting rule's step: a spoken phrase followed by at least two
// phrases counts. -1, after an error, for a phrase without name.
int PhraseStep(const LinguisticItem* phrase);

}  // namespace context_features
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_CONTEXT_FEATURE_ITEMS_H_
