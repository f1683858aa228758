/*
 * Merges one voice-modification level onto items: MergeInto creates or reuses an item's nested
 * "voicemod" map and merges values into it, and VoiceModCopyToItem picks whole-map or numbered-run
 * mode from `last`.
 */
#include "speech/tavo/engine/synthesizer/voice_mod_copy.h"

#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/ling_arch/feature_values.h"

namespace speech {
namespace tavo {
namespace {

void MergeInto(const TreeMap& values, LinguisticItem* item) {
  TreeMap* voicemod = item->add("voicemod");
  if (voicemod == nullptr) return;  // "voicemod" holds another kind (logged).
  voicemod->Merge(values);
}

}  // namespace

void VoiceModCopyToItem(const TreeMap& level, LinguisticItem* first,
                        LinguisticItem* last) {
  if (first == nullptr) {
    TAVO_ERROR("No item to copy the voice modification to");
    return;
  }
  if (last == nullptr) {
    MergeInto(level, first);
    return;
  }
  // For example, first = syllable 2 and last = syllable 1 touches nothing.
  if (first == last->next()) return;  // An empty run.
  int count = 0;
  for (LinguisticItem* item = first; item != nullptr; item = item->next()) {
    const std::string key = std::to_string(count++);
    if (level.contains(key)) {
      const TreeMap* values = feature_values::FindMap(level, key);
      if (values == nullptr) {
        TAVO_ERROR("Voice modification entry '%s' is not a map", key.c_str());
      } else {
        MergeInto(*values, item);
      }
    }
    // Stops after `last`, so keys beyond the run, such as "5" in a three-item run, are ignored.
    if (item == last) break;
  }
}

}  // namespace tavo
}  // namespace speech
