#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"

#include <algorithm>

namespace speech {
namespace tavo {

SynthesizerFactory::Mapping* SynthesizerFactory::mapping() {
  // Made once, also when the first call comes from several threads; it lives
  // until the process ends.
  static Mapping* const made = [] {
    Mapping* mapping = new Mapping;
    RegisterSynthesizers(mapping);
    return mapping;
  }();
  return made;
}

void SynthesizerFactory::Register(const std::string& name,
                                  SynthesizerFactoryFunction function) {
  if (function == nullptr) return;
  mapping()->emplace(name, function);
}

SynthesizerFactoryFunction SynthesizerFactory::Find(const std::string& name) {
  const Mapping* mapping = SynthesizerFactory::mapping();
  const auto it = mapping->find(name);
  return it == mapping->end() ? nullptr : it->second;
}

std::vector<std::string> SynthesizerFactory::Names() {
  std::vector<std::string> names;
  for (const auto& entry : *mapping()) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavo
}  // namespace speech
