/*
 * Keeps one process-wide factory that CreateEngine calls. It starts as the maker of the wrapper
 * over the in-memory file table, and SetEngineFactory swaps it out; an empty function brings that
 * default back.
 */
#include "speech/tavo/brivo_norix/engine_factory.h"

#include <utility>

#include "speech/client/synthesis_service/virelle/virelle_tts_engine.h"
#include "speech/tavo/brivo_norix/norix_memory_file_resource.h"

namespace speech_tavo_brivo_norix {
namespace {

// The engine wrapper over the voice files the controller entered into the
// in-memory file table.
std::unique_ptr<speech_client_synthesis_service::TtsEngine> VirelleEngine(
    const std::string& project_file, const std::string& prefix) {
  return std::unique_ptr<speech_client_synthesis_service::TtsEngine>(
      new speech_client_synthesis_service::VirelleTtsEngine(
          project_file, prefix,
          std::unique_ptr<speech::tavo::FileResourceFactoryBase>(
              new speech::tavo::FileResourceFactory<
                  speech::tavo::NorixMemoryFileResource>)));
}

EngineFactory& CurrentFactory() {
  // The factory is allocated once and never freed, so it outlives static teardown. Returning a
  // reference lets SetEngineFactory assign into the same object.
  static EngineFactory* const factory = new EngineFactory(&VirelleEngine);
  return *factory;
}

}  // namespace

std::unique_ptr<speech_client_synthesis_service::TtsEngine> CreateEngine(
    const std::string& project_file, const std::string& prefix) {
  return CurrentFactory()(project_file, prefix);
}

EngineFactory SetEngineFactory(EngineFactory factory) {
  // A moved-from std::function is valid but unspecified, so the assignment below must happen
  // before any further CreateEngine call.
  EngineFactory previous = std::move(CurrentFactory());
  CurrentFactory() =
      factory ? std::move(factory) : EngineFactory(&VirelleEngine);
  return previous;
}

}  // namespace speech_tavo_brivo_norix
