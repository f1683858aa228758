// The registry of text-normaliser module classes by name ("ClassifyTokens
// Basic", "FstG2P", ...): every class is entered under its own class name.
//
// The registry is made on first use and filled at once by
// RegisterTextNormalizerModules (text_normalizer_module_registrations.cc),
// which names every module class of the engine: a static registration object
// in a module's own file could be dropped by the linker from a program that
// never names the class. Tests enter modules of their own with Register
// before they set up a controller.
//
// Filled on the main thread before synthesis starts; read-only afterwards.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_FACTORY_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_FACTORY_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/string_hash_map.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace tavo {

class TextNormalizerModule;

// Makes a new module, owned by the caller, over the voice's parameters and
// lexicon (neither owned by the module).
typedef TextNormalizerModule* (*TextNormalizerModuleFactoryFunction)(
    const TreeMap* params, const Lexicon* lexicon);

// The factory function of class T.
template <class T>
TextNormalizerModule* TextNormalizerModuleFactoryFn(const TreeMap* params,
                                                    const Lexicon* lexicon) {
  return new T(params, lexicon);
}

class TextNormalizerModuleFactory {
 public:
  typedef StringHashMap<TextNormalizerModuleFactoryFunction> Mapping;

  // Enters `name` unless it is present (the first entry of a name stays).
  static void Register(const std::string& name,
                       TextNormalizerModuleFactoryFunction function);
  // The factory function registered under exactly `name`, or null.
  static TextNormalizerModuleFactoryFunction Find(const std::string& name);
  // The registered names, in byte order.
  static std::vector<std::string> Names();

 private:
  // The registry, made and filled by RegisterTextNormalizerModules on first
  // use.
  static Mapping* mapping();
};

// Enters class T under `name` into `mapping`.
template <class T>
class TextNormalizerModuleRegister {
 public:
  TextNormalizerModuleRegister(const std::string& name,
                               TextNormalizerModuleFactory::Mapping* mapping) {
    mapping->emplace(name, &TextNormalizerModuleFactoryFn<T>);
  }
};

// Enters the engine's module classes into `mapping`; run once, when the
// registry is made.
void RegisterTextNormalizerModules(
    TextNormalizerModuleFactory::Mapping* mapping);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_FACTORY_H_
