// The registry of concrete synthesizer classes by synthesis-method name
// ("hmm", "embedded_hmm", "unit_selection").
//
// The registry is made on first use and filled at once by
// RegisterSynthesizers (synthesizer_registrations.cc), which names every
// class of the engine explicitly: a static registration object in a class's
// own file could be dropped by the linker from a program that never names
// the class. Programs with synthesizers of their own (tests) add them with
// SynthesizerFactory::Register before they create a synthesizer.
//
// Filled on the main thread before synthesis starts; read-only afterwards.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIZER_FACTORY_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIZER_FACTORY_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/string_hash_map.h"

namespace speech {
namespace tavo {

class Synthesizer;

// Makes a new synthesizer owned by the caller (null on failure).
typedef Synthesizer* (*SynthesizerFactoryFunction)();

// The factory function of class T.
template <class T>
Synthesizer* SynthesizerFactoryFn() {
  return new T;
}

class SynthesizerFactory {
 public:
  typedef StringHashMap<SynthesizerFactoryFunction> Mapping;

  // Enters `name` unless it is present (the first entry of a name stays).
  static void Register(const std::string& name,
                       SynthesizerFactoryFunction function);
  // The factory function registered under exactly `name`, or null.
  static SynthesizerFactoryFunction Find(const std::string& name);
  // The registered names, in byte order.
  static std::vector<std::string> Names();

 private:
  // The registry, made and filled by RegisterSynthesizers on first use.
  static Mapping* mapping();
};

// Enters class T under `name` into `mapping`.
template <class T>
class SynthesizerRegister {
 public:
  SynthesizerRegister(const std::string& name,
                      SynthesizerFactory::Mapping* mapping) {
    mapping->emplace(name, &SynthesizerFactoryFn<T>);
  }
};

// Enters the engine's synthesizer classes into `mapping`; run once, when the
// registry is made.
void RegisterSynthesizers(SynthesizerFactory::Mapping* mapping);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIZER_FACTORY_H_
