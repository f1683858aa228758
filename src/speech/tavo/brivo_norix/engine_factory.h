// The one place where the plug-in makes its synthesis engine.
//
// The controller calls CreateEngine once every voice file is loaded, with the
// project file and path prefix the page set. By default it makes the engine
// wrapper (VirelleTtsEngine) over the in-memory file table; tests install
// their own maker with SetEngineFactory.

#ifndef SPEECH_TAVO_BRIVO_NORIX_ENGINE_FACTORY_H_
#define SPEECH_TAVO_BRIVO_NORIX_ENGINE_FACTORY_H_

#include <functional>
#include <memory>
#include <string>

#include "speech/client/synthesis_service/tts_engine.h"

namespace speech_tavo_brivo_norix {

typedef std::function<
    std::unique_ptr<speech_client_synthesis_service::TtsEngine>(
        const std::string& project_file, const std::string& prefix)>
    EngineFactory;

// A new, uninitialised engine for the voice, or null (after a line saying
// why) when none can be made.
std::unique_ptr<speech_client_synthesis_service::TtsEngine> CreateEngine(
    const std::string& project_file, const std::string& prefix);

// Makes CreateEngine call `factory` (an empty one restores the default);
// returns the factory it replaces. Main thread only.
EngineFactory SetEngineFactory(EngineFactory factory);

}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_ENGINE_FACTORY_H_
