/*
 * Instantiates the key-value trie for its unsigned short and unsigned int value types.
 */
#include "speech/tavo/engine/common/core/marisa_key_value_trie-inl.h"

namespace speech {
namespace tavo {

template class MarisaKeyValueTrie<unsigned short>;
template class MarisaKeyValueTrie<unsigned int>;

}  // namespace tavo
}  // namespace speech
