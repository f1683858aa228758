#include "speech/tavo/brivo_norix/engine_factory.h"

#include <utility>

#include "speech/tavo/brivo_norix/plugin_print.h"

namespace speech_tavo_brivo_norix {
namespace {

std::unique_ptr<speech_client_synthesis_service::TtsEngine> NoEngine(
    const std::string& project_file, const std::string& /*prefix*/) {
  PluginPrint(
      "ERROR: No synthesis engine is built into this module; cannot speak "
      "the voice '%s'.",
      project_file.c_str());
  return nullptr;
}

EngineFactory& CurrentFactory() {
  static EngineFactory* const factory = new EngineFactory(&NoEngine);
  return *factory;
}

}  // namespace

std::unique_ptr<speech_client_synthesis_service::TtsEngine> CreateEngine(
    const std::string& project_file, const std::string& prefix) {
  return CurrentFactory()(project_file, prefix);
}

EngineFactory SetEngineFactory(EngineFactory factory) {
  EngineFactory previous = std::move(CurrentFactory());
  CurrentFactory() = factory ? std::move(factory) : EngineFactory(&NoEngine);
  return previous;
}

}  // namespace speech_tavo_brivo_norix
