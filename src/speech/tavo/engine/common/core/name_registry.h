// Helpers of the engine's registries of factory functions by name (the
// synthesizer and text-normaliser module registries): a name is entered
// once, the first entry stays, and look-ups match exactly.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_NAME_REGISTRY_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_NAME_REGISTRY_H_

#include <algorithm>
#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/string_hash_map.h"

namespace speech {
namespace tavo {
namespace name_registry {

// Enters `name` unless it is present; a null function is not entered.
template <typename Function>
void Register(const std::string& name, Function function,
              StringHashMap<Function>* mapping) {
  if (function == nullptr) return;
  mapping->emplace(name, function);
}

// The function entered under exactly `name`, or null.
template <typename Function>
Function Find(const std::string& name, const StringHashMap<Function>& mapping) {
  const auto it = mapping.find(name);
  return it == mapping.end() ? nullptr : it->second;
}

// The entered names, in byte order.
template <typename Function>
std::vector<std::string> Names(const StringHashMap<Function>& mapping) {
  std::vector<std::string> names;
  for (const auto& entry : mapping) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace name_registry
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_NAME_REGISTRY_H_
