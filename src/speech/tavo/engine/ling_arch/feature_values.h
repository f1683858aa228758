// Reading and writing the numeric and nested values of feature maps.

#ifndef SPEECH_TAVO_ENGINE_LING_ARCH_FEATURE_VALUES_H_
#define SPEECH_TAVO_ENGINE_LING_ARCH_FEATURE_VALUES_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {
namespace feature_values {

// The number under `key` as a float (an int64 is converted). False, after
// the error "Feature '%s' is missing or not a number", otherwise.
bool GetFloat(const TreeMap& map, const std::string& key, float* value);
// The string under `key`. False, after the error "Feature '%s' is missing
// or not a string", otherwise.
bool GetString(const TreeMap& map, const std::string& key, std::string* value);
// Stores `value` as a float under `key`, replacing an earlier value.
void SetFloat(TreeMap* map, const std::string& key, float value);
// The nested map under `key`, or null (no message) when the key is missing
// or holds another kind of value.
TreeMap* FindMap(const TreeMap& map, const std::string& key);

}  // namespace feature_values
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_LING_ARCH_FEATURE_VALUES_H_
