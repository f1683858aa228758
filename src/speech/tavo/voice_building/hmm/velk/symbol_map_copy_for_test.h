#ifndef SPEECH_TAVO_VOICE_BUILDING_HMM_VELK_SYMBOL_MAP_COPY_FOR_TEST_H_
#define SPEECH_TAVO_VOICE_BUILDING_HMM_VELK_SYMBOL_MAP_COPY_FOR_TEST_H_

#include "speech/tavo/voice_building/hmm/velk/symbol_map.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace velk {
namespace mmi {

// The keyword table of another source file than the caller's.
const SymbolMap& OtherFileSymbols();

}  // namespace mmi
}  // namespace velk
}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILDING_HMM_VELK_SYMBOL_MAP_COPY_FOR_TEST_H_
