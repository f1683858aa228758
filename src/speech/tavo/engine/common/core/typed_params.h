// Reading values of a parameter or feature map whose presence and kind are
// decided by outside data (voice parameter files, request markup).
//
// TreeMap::operator[] is fatal on a missing key and a Val is an unchecked
// union, so readers of such values test both first. These helpers do the
// test: a value of the wrong kind is logged ("Parameter '%s' is not a %s")
// and treated as missing; a missing value is not logged, so that callers
// report it in their own words or take their default.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_TYPED_PARAMS_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_TYPED_PARAMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/common/core/val.h"

namespace speech {
namespace tavo {
namespace typed_params {

// The value at the dotted `path` when it is present and of kind `type`;
// null otherwise (logged when present with another kind).
const Val* Find(const TreeMap& map, const std::string& path, int32_t type);

// The same without any message, for lookups that must stay silent.
const Val* FindQuiet(const TreeMap& map, const std::string& path, int32_t type);

// Typed front ends of Find; null or false when missing or of another kind.
const std::string* String(const TreeMap& map, const std::string& path);
const std::vector<std::string>* StringList(const TreeMap& map,
                                           const std::string& path);
const TreeMap* Map(const TreeMap& map, const std::string& path);
bool Int(const TreeMap& map, const std::string& path, int64_t* value);
bool Bool(const TreeMap& map, const std::string& path, bool* value);

// The top-level keys of `map` in byte order, for walks whose order must not
// depend on the hash table.
std::vector<std::string> SortedKeys(const TreeMap& map);

// The name of a kind for messages ("string", "list of strings", ...).
const char* TypeName(int32_t type);

}  // namespace typed_params
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_TYPED_PARAMS_H_
