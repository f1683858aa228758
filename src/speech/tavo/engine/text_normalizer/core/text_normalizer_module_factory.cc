#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"

#include <algorithm>

namespace speech {
namespace tavo {

TextNormalizerModuleFactory::Mapping* TextNormalizerModuleFactory::mapping() {
  // Made once, also when the first call comes from several threads; it lives
  // until the process ends.
  static Mapping* const made = [] {
    Mapping* mapping = new Mapping;
    RegisterTextNormalizerModules(mapping);
    return mapping;
  }();
  return made;
}

void TextNormalizerModuleFactory::Register(
    const std::string& name, TextNormalizerModuleFactoryFunction function) {
  if (function == nullptr) return;
  mapping()->emplace(name, function);
}

TextNormalizerModuleFactoryFunction TextNormalizerModuleFactory::Find(
    const std::string& name) {
  const Mapping* mapping = TextNormalizerModuleFactory::mapping();
  const auto it = mapping->find(name);
  return it == mapping->end() ? nullptr : it->second;
}

std::vector<std::string> TextNormalizerModuleFactory::Names() {
  std::vector<std::string> names;
  for (const auto& entry : *mapping()) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavo
}  // namespace speech
