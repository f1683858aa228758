// The voice project file: loaded as its owner loads it, then asked for the
// entries the engine looks up.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_fuzz::Init();
  tavo_fuzz::ForEachResource(
      data, size, [](speech::tavo::FileResource* resource) {
        speech::tavo::ProjectFile project;
        project.set_prefix("voice/");
        if (!project.tree_map().Load(resource)) return;
        for (const char* key : {"EngineParamsFile", "RunVoiceFile",
                                "ActiveLexicon", "Name", "Language"}) {
          (void)project.check(key);
          (void)project.get(key);
          (void)project.get_full(key);
        }
      });
  return 0;
}
