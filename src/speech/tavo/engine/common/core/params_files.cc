/*
 * Builds a project's list of parameter-file steps and merges each named file into one TreeMap in
 * that order, so later loads overwrite earlier values. MergeParamsFiles walks ParamsFileOrder and
 * skips keys the project lacks. For each other step it opens the file through a fresh factory
 * resource with ProjectFile::Open, loads it into params and reports it to the observer. On the
 * first failure to open or load, it logs one line whose wording depends on the step's stage, key
 * and role, and stops.
 */
#include "speech/tavo/engine/common/core/params_files.h"

#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

// The project's own text for `key` ("" when it holds none), for messages.
std::string ProjectValue(const ProjectFile& project, const char* key) {
  const TreeMap& keys = project.tree_map();
  // The table is looked up only for a key that exists; a non-string value or a null string gives
  // "".
  if (!keys.contains(key)) return "";
  const Val* value = keys.table()->at(key);
  return value->type == Val::STRING && value->sval != nullptr ? *value->sval
                                                              : "";
}

void LogOpenFailure(const ProjectFile& project, const ParamsFileStep& step) {
  if (step.stage == ParamsFileStep::kSynthesizer) {
    TAVO_ERROR("Failed to load \"%s\" \"%s\" from project file", step.key,
               ProjectValue(project, step.key).c_str());
    return;
  }
  const std::string full = project.add_prefix(ProjectValue(project, step.key));
  // Synthesizer steps have returned above, so this only words text-normaliser failures: the data
  // file's path is quoted and the text-normaliser file's is not.
  if (std::string(step.key) == "DataParamsFile") {
    TAVO_ERROR("Failed to load %s \"%s\" from project file", step.key,
               full.c_str());
  } else {
    TAVO_ERROR("Failed to load %s %s from project file", step.key,
               full.c_str());
  }
}

void LogLoadFailure(const ParamsFileStep& step, const FileResource& resource) {
  if (step.stage == ParamsFileStep::kTextNormalizer) {
    TAVO_ERROR("Failed to load params");
  } else if (std::string(step.role) == "compile") {
    TAVO_ERROR("Failed to load compile params file");
  } else {
    TAVO_ERROR("Failed to load %s params file: %s", step.role,
               resource.filename().c_str());
  }
}

}  // namespace

std::vector<ParamsFileStep> ParamsFileOrder(const ProjectFile& project) {
  // EngineParamsFile comes again after the data and compile files so that its values are applied
  // over theirs.
  std::vector<ParamsFileStep> steps = {
      {ParamsFileStep::kSynthesizer, "EngineParamsFile", false, "engine"},
      {ParamsFileStep::kSynthesizer, "DataParamsFile", false, "language"},
      {ParamsFileStep::kSynthesizer, "CompileParamsFile", false, "compile"},
      {ParamsFileStep::kSynthesizer, "EngineParamsFile", false, "engine"},
      {ParamsFileStep::kSynthesizer, "SpeakerParamsFile", true, "speaker"},
  };
  const TreeMap& keys = project.tree_map();
  if (keys.contains("ActiveLexicon") && keys.contains("TextNormParamsFile") &&
      keys.contains("DataParamsFile")) {
    steps.push_back(
        {ParamsFileStep::kTextNormalizer, "DataParamsFile", false, ""});
    steps.push_back(
        {ParamsFileStep::kTextNormalizer, "TextNormParamsFile", false, ""});
  }
  return steps;
}

bool MergeParamsFiles(const ProjectFile& project,
                      const FileResourceFactoryBase& factory, TreeMap* params,
                      const ParamsFileObserver& observer) {
  for (const ParamsFileStep& step : ParamsFileOrder(project)) {
    if (!project.tree_map().contains(step.key)) {
      // A skipped step still reaches the observer, with null, and the merge carries on.
      if (observer) observer(step, nullptr);
      continue;
    }
    // Each step gets its own resource, released when the iteration ends, on success or failure.
    std::unique_ptr<FileResource> resource(factory.Manufacture());
    if (!project.Open(resource.get(), step.key, FileResource::kNoHint)) {
      LogOpenFailure(project, step);
      return false;
    }
    // A failed load leaves in params whatever earlier steps merged.
    if (!params->Load(resource.get())) {
      LogLoadFailure(step, *resource);
      return false;
    }
    if (observer) observer(step, resource.get());
  }
  return true;
}

}  // namespace tavo
}  // namespace speech
