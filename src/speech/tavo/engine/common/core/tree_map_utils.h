// Helpers over TreeMap.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_TREE_MAP_UTILS_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_TREE_MAP_UTILS_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace tree_map_utils {

// Tests every blank-separated path of `keys` with dot_contains and logs an
// error for each missing one; true only when none is missing.
bool check_multiple_keys(const TreeMap& map, const std::string& keys);

}  // namespace tree_map_utils
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_TREE_MAP_UTILS_H_
