#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"

#include "speech/tavo/engine/common/core/name_registry.h"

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
  name_registry::Register(name, function, mapping());
}

TextNormalizerModuleFactoryFunction TextNormalizerModuleFactory::Find(
    const std::string& name) {
  return name_registry::Find(name, *mapping());
}

std::vector<std::string> TextNormalizerModuleFactory::Names() {
  return name_registry::Names(*mapping());
}

}  // namespace tavo
}  // namespace speech
