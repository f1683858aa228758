// The engine's hash map from string keys. Iteration order is unspecified.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_STRING_HASH_MAP_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_STRING_HASH_MAP_H_

#include <string>
#include <unordered_map>

namespace speech {
namespace tavo {

template <typename Value>
using StringHashMap = std::unordered_map<std::string, Value>;

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_STRING_HASH_MAP_H_
