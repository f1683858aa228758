/*
 * Instantiates the map's template bodies for its two id types, short and unsigned short.
 */
#include "speech/tavo/engine/common/core/bidirectional_map-inl.h"

namespace speech {
namespace tavo {

template class BidirectionalMap<short>;
template class BidirectionalMap<unsigned short>;

}  // namespace tavo
}  // namespace speech
