#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"

#include "speech/tavo/engine/common/core/name_registry.h"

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
  name_registry::Register(name, function, mapping());
}

SynthesizerFactoryFunction SynthesizerFactory::Find(const std::string& name) {
  return name_registry::Find(name, *mapping());
}

std::vector<std::string> SynthesizerFactory::Names() {
  return name_registry::Names(*mapping());
}

}  // namespace tavo
}  // namespace speech
