#include "speech/tavo/voice_building/hmm/velk/symbol_map_copy_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {
namespace velk {
namespace mmi {

const SymbolMap& OtherFileSymbols() { return _symbols; }

}  // namespace mmi
}  // namespace velk
}  // namespace hmm
}  // namespace tavo
}  // namespace speech
