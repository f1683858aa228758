/*
 * Reads string features off linguistic items, climbs a fixed number of parents, counts daughters
 * and applies the phrase counting rule for the context features. StringFeature is the one place
 * that checks presence and type, and FeatureIs and PhraseStep build on it. Ancestor and PhraseStep
 * report a broken item through LogErrorForItem, with the item's feature text, and then hand back
 * null or -1 rather than failing without a trace.
 */
#include "speech/tavo/engine/synthesizer/context_feature_items.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace context_features {

void LogErrorForItem(const std::string& message, const LinguisticItem* item) {
  const std::string dump =
      item != nullptr ? item->features().ToString() : std::string("NULL");
  TAVO_ERROR("%s Item dump: %s", message.c_str(), dump.c_str());
}

const std::string* StringFeature(const LinguisticItem* item, const char* key) {
  if (item == nullptr || !item->contains(key)) return nullptr;
  const Val* value = (*item)[key];
  // A present key is read only when it holds a string, so a numeric or list value under the same
  // key gives null.
  return value->type == Val::STRING ? value->sval : nullptr;
}

bool FeatureIs(const LinguisticItem* item, const char* key, const char* value) {
  const std::string* text = StringFeature(item, key);
  return text != nullptr && *text == value;
}

const LinguisticItem* Ancestor(const LinguisticItem* item, int levels,
                               const char* function) {
  if (item == nullptr) {
    LogErrorForItem(std::string(function) + ": missing item", nullptr);
    return nullptr;
  }
  // Zero or negative levels skip the loop and return the item itself. A chain that breaks partway
  // logs the last item reached, not the starting one.
  for (int i = 0; i < levels; ++i) {
    if (item->parent() == nullptr) {
      LogErrorForItem(std::string(function) + ": missing parent", item);
      return nullptr;
    }
    item = item->parent();
  }
  return item;
}

int CountDaughters(const LinguisticItem* item) {
  int count = 0;
  ForEachDaughter(item, [&count](const LinguisticItem*) {
    ++count;
    return true;
  });
  return count;
}

int PhraseStep(const LinguisticItem* phrase) {
  const std::string* name = StringFeature(phrase, "name");
  if (name == nullptr) {
    LogErrorForItem("Phrase does not contain name!", phrase);
    return -1;
  }
  // With phrases A, B and C in that order, only A counts (1): B has one follower and C none. A
  // phrase named "sil" always gives 0.
  return *name != "sil" && phrase->next() != nullptr &&
                 phrase->next()->next() != nullptr
             ? 1
             : 0;
}

}  // namespace context_features
}  // namespace tavo
}  // namespace speech
