// Merging one level of a request's voice modification onto utterance items.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_MOD_COPY_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_MOD_COPY_H_

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_item.h"

namespace speech {
namespace tavo {

// Merges `level` into the nested map "voicemod" of items (made empty when
// absent). Without a `last` item, the whole level map goes to `first`.
// Otherwise the run from `first` to `last` (inclusive; empty when `first` is
// the item after `last`) is numbered from 0, and item i receives the nested
// map that `level` holds under the key "i", if any; other items are left
// unchanged.
void VoiceModCopyToItem(const TreeMap& level, LinguisticItem* first,
                        LinguisticItem* last);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_MOD_COPY_H_
