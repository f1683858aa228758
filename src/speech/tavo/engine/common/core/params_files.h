// The order in which the engine merges a voice's parameter files into its
// one parameter map, and the merge itself. The synthesizer factory, the text
// normaliser's set-up and tools/print_params all go through here, so the
// order lives in one place.
//
// The order, a later file's value winning over an earlier one's:
//   synthesizer:     "EngineParamsFile", "DataParamsFile",
//                    "CompileParamsFile", "EngineParamsFile" again (so that
//                    the engine file wins over data and compile files),
//                    "SpeakerParamsFile" when the project names it;
//   text normaliser: "DataParamsFile", "TextNormParamsFile", only when the
//                    project names "ActiveLexicon", "TextNormParamsFile" and
//                    "DataParamsFile".

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_PARAMS_FILES_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_PARAMS_FILES_H_

#include <functional>
#include <vector>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/tree_map.h"

namespace speech {
namespace tavo {

// One parameter file to merge.
struct ParamsFileStep {
  enum Stage { kSynthesizer, kTextNormalizer };

  Stage stage;
  // The project key that names the file.
  const char* key;
  // The step is skipped when the project does not name the key.
  bool optional;
  // What the file is called in the synthesizer's load errors ("engine",
  // "language", "compile", "speaker"); unused by the text normaliser.
  const char* role;
};

// The steps for `project` in merge order: the synthesizer's, then the text
// normaliser's when the project names its three keys.
std::vector<ParamsFileStep> ParamsFileOrder(const ProjectFile& project);

// Called for each step: with the loaded resource, or with null when the
// project does not name the step's key and the step is skipped.
typedef std::function<void(const ParamsFileStep& step,
                           const FileResource* loaded)>
    ParamsFileObserver;

// Loads the files of ParamsFileOrder(project) into `params` in that order,
// each through a new resource of `factory`, telling `observer` (when set)
// about each. A step whose key the project does not name is skipped (the
// engine checks its required keys before it merges). False, after the
// engine's error line for the step, when a file cannot be opened or read;
// `params` then holds the files merged so far.
bool MergeParamsFiles(const ProjectFile& project,
                      const FileResourceFactoryBase& factory, TreeMap* params,
                      const ParamsFileObserver& observer = nullptr);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_PARAMS_FILES_H_
