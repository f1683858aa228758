/*
 * Builds the synthesizer of one voice from its project file and gives the defaults that back ends
 * inherit. Create first checks the required project keys and reads EngineParamsFile alone to
 * choose the class registered under "synthesis_method". It then rewinds that file and merges the
 * parameter files into the holder's map through one reused ParamsFile, compiles the linguistic
 * attributes, loads or reuses the holder's lexicon, runs the class's LoadSpecializedData, and
 * opens and loads the voice file. On the first failure it logs and returns null; the unique_ptr
 * deletes the half-made synthesizer, while whatever was already stored in the holder stays there.
 */
#include "speech/tavo/engine/synthesizer/synthesizer.h"

#include <memory>
#include <string>

#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/synthesizer/synthesizer_factory.h"
#include "speech/tavo/engine/synthesizer/voice_lexicon.h"

namespace speech {
namespace tavo {
namespace {

// The project keys every voice must define, in the order they are checked.
const char* const kRequiredProjectKeys[] = {
    "ActiveLexicon", "CompileParamsFile", "DataParamsFile", "EngineParamsFile",
    "RunVoiceFile"};

// The resource of the parameter file being read: made by the factory for
// each file and freed when the next is made or Create returns.
class ParamsFile {
 public:
  // Keeps only a reference, so the factory must outlive this object; Create passes
  // *params_factory, which the caller owns.
  explicit ParamsFile(const FileResourceFactoryBase& factory)
      : factory_(factory) {}

  // Makes a new resource and opens the file the project names under `key`.
  bool Open(const ProjectFile& project, const std::string& key) {
    // Frees the previous file before the factory makes the next one, so at most one parameter file
    // is open at a time.
    resource_.reset();
    resource_.reset(factory_.Manufacture());
    // A factory that makes nothing is logged here and reported as a failed open; project.Open is
    // never handed a null resource.
    if (resource_ == nullptr) {
      TAVO_ERROR("The parameter file factory made no resource for \"%s\"",
                 key.c_str());
      return false;
    }
    return project.Open(resource_.get(), key, FileResource::kNoHint);
  }

  FileResource* get() const { return resource_.get(); }
  // Gives an empty name when there is no resource, so error lines written after a failed
  // Manufacture can still print a file name.
  std::string filename() const {
    return resource_ == nullptr ? std::string() : resource_->filename();
  }

 private:
  const FileResourceFactoryBase& factory_;
  std::unique_ptr<FileResource> resource_;
};

// The project's string under `key` ("" when it has none).
std::string ProjectValue(const ProjectFile& project, const char* key) {
  // A missing key and a non-string value both give "", so a log line prints "" instead of failing;
  // for example, a project whose RunVoiceFile is the number 5 logs "RunVoiceFile" "".
  if (!project.tree_map().contains(key)) return std::string();
  const Val* value = project.tree_map()[key];
  return value->type == Val::STRING ? *value->sval : std::string();
}

// Opens the project's file `key` and adds it to `params`. On failure logs
// that the file could not be opened (with the project's value), or
// `load_error` followed by the file's name when `with_name` is set.
bool MergeParamsFile(const ProjectFile& project, const char* key,
                     const char* load_error, bool with_name, ParamsFile* file,
                     TreeMap* params) {
  // Covers both a factory that made no resource and a project that could not open the named file;
  // either way the project's raw value for the key is logged.
  if (!file->Open(project, key)) {
    TAVO_ERROR("Failed to load \"%s\" \"%s\" from project file", key,
               ProjectValue(project, key).c_str());
    return false;
  }
  // Load adds to the entries already in `params`, so the order of calls decides which file's value
  // a key keeps.
  if (!params->Load(file->get())) {
    if (with_name) {
      TAVO_ERROR("%s: %s", load_error, file->filename().c_str());
    } else {
      TAVO_ERROR("%s", load_error);
    }
    return false;
  }
  return true;
}

}  // namespace

// Frees only the attributes; params_ and lexicon_ point into the ProjectResourceHolder and are not
// freed here.
Synthesizer::~Synthesizer() {
  delete linguistic_attributes_;
  linguistic_attributes_ = nullptr;
}

bool Synthesizer::IsAudiable(const SynthesisOutput* output) const {
  // Without an output or an utterance there is nothing to play.
  if (output == nullptr || output->utterance_ == nullptr) return false;
  for (const LinguisticItem* word = output->utterance_->words().head();
       word != nullptr; word = word->next()) {
    // Words without a "name", and words whose name is not a string, are skipped; for example, the
    // words sil, sil give false and the words sil, cat give true.
    if (!word->contains("name")) continue;
    const Val* name = word->features()["name"];
    if (name->type == Val::STRING && *name->sval != "sil") return true;
  }
  return false;
}

bool Synthesizer::LoadSpecializedData(
    const ProjectFile* /*project*/,
    const FileResourceFactoryBase* /*params_factory*/,
    const FileResourceFactoryBase* /*data_factory*/, bool /*use_data_factory*/,
    ProjectResourceHolder* /*holder*/) {
  // The base class needs no extra data, so Create carries on.
  return true;
}

bool Synthesizer::CompileLinguisticAttributes() {
  if (params_ == nullptr) {
    TAVO_ERROR("Failed to compile linguistic attributes. Params not set.");
    return false;
  }
  // Attributes that already exist are kept and not initialised again; a repeat call costs nothing.
  if (linguistic_attributes_ != nullptr) return true;
  linguistic_attributes_ = new LinguisticAttributes;
  if (!linguistic_attributes_->Init(*params_)) {
    TAVO_ERROR("Failed to load linguistic attributes");
    return false;
  }
  return true;
}

Synthesizer* Synthesizer::Create(const ProjectFile& project,
                                 bool use_data_factory,
                                 ProjectResourceHolder* holder,
                                 const FileResourceFactoryBase* params_factory,
                                 const FileResourceFactoryBase* data_factory) {
  // Checks every required key before anything is made; check writes its own error line, and no
  // factory is called when a key is missing.
  for (const char* key : kRequiredProjectKeys) {
    if (!project.check(key)) return nullptr;
  }
  // The null arguments are checked only after the keys, so a missing key is reported first.
  if (holder == nullptr || params_factory == nullptr ||
      data_factory == nullptr) {
    TAVO_ERROR("Synthesizer::Create needs a resource holder and two factories");
    return nullptr;
  }

  // The engine parameters alone decide the synthesis method.
  ParamsFile file(*params_factory);
  // Only the engine file is needed to pick the class, so the other files are opened only once the
  // class is known.
  if (!file.Open(project, "EngineParamsFile")) {
    TAVO_ERROR("Failed to load EngineParamsFile: %s", file.filename().c_str());
    return nullptr;
  }
  std::unique_ptr<Synthesizer> synthesizer;
  {
    // Scoped so that this first map, used only to choose the class, is freed before the merge.
    TreeMap engine_params;
    if (!engine_params.Load(file.get())) {
      TAVO_ERROR("Failed to load engine params file: %s",
                 file.filename().c_str());
      return nullptr;
    }
    if (!engine_params.contains("synthesis_method") ||
        engine_params["synthesis_method"]->type != Val::STRING) {
      TAVO_ERROR(
          "Engine parameter 'synthesis_method' is missing or not a "
          "string");
      return nullptr;
    }
    const std::string method = *engine_params["synthesis_method"]->sval;
    const SynthesizerFactoryFunction factory = SynthesizerFactory::Find(method);
    // Names are matched exactly; an unknown name and a factory that returns null both end in the
    // same error line.
    if (factory != nullptr) synthesizer.reset(factory());
    if (synthesizer == nullptr) {
      TAVO_ERROR("Failed to manufature a synthesizer called \"%s\"!",
                 method.c_str());
      return nullptr;
    }
  }

  // Merge engine, data, compile, engine again and speaker parameters, so that
  // the engine's entries win over data and compile, and the speaker's win
  // over all.
  file.get()->rewind();
  // An earlier Create over the same holder has left its map there, and the files are then loaded
  // into that map and not into a fresh one.
  if (holder->params_ == nullptr) holder->params_.reset(new TreeMap);
  TreeMap* params = holder->params_.get();
  // The rewind above lets the already open engine file be read a second time without making a new
  // resource.
  if (!params->Load(file.get())) {
    TAVO_ERROR("Failed to load engine params file: %s",
               file.filename().c_str());
    return nullptr;
  }
  // The || chain stops at the first file that fails, so later files are not opened.
  if (!MergeParamsFile(project, "DataParamsFile",
                       "Failed to load language params file", true, &file,
                       params) ||
      !MergeParamsFile(project, "CompileParamsFile",
                       "Failed to load compile params file", false, &file,
                       params) ||
      !MergeParamsFile(project, "EngineParamsFile",
                       "Failed to load engine params file", true, &file,
                       params)) {
    return nullptr;
  }
  // The speaker file is optional; when the key is absent the engine values are kept.
  if (project.tree_map().contains("SpeakerParamsFile") &&
      !MergeParamsFile(project, "SpeakerParamsFile",
                       "Failed to load speaker params file", true, &file,
                       params)) {
    return nullptr;
  }
  // Only the exact subset value "tiny" adds the flag; any other value, or no subset key, adds
  // nothing.
  if (ProjectValue(project, "subset") == "tiny") {
    params->set_val("suppress_missing_basetype_warning", new Val(true));
  }

  // The synthesizer points at the holder's map, so the holder must outlive it.
  synthesizer->params_ = params;
  // Needs params_ to be set on the line above; otherwise CompileLinguisticAttributes logs "Params
  // not set" and fails.
  if (!synthesizer->CompileLinguisticAttributes()) {
    TAVO_ERROR("Failed to compile linguistic attributes");
    return nullptr;
  }

  // A lexicon already in the holder, or a lexicon file already there, is reused, and no second
  // lexicon is loaded.
  if (holder->lexicon_ == nullptr && holder->lexicon_file_ == nullptr) {
    switch (LoadVoiceLexicon(project, *data_factory, *params, holder)) {
      case VoiceLexiconLoad::kLoaded:
        break;
      case VoiceLexiconLoad::kOpenFailed:
        TAVO_ERROR("Failed to load \"ActiveLexicon\" \"%s\" from project file",
                   ProjectValue(project, "ActiveLexicon").c_str());
        return nullptr;
      case VoiceLexiconLoad::kLoadFailed:
        // The message takes the name from holder->lexicon_file_, which is the file
        // LoadVoiceLexicon tried to read.
        TAVO_ERROR("Failed to load lexicon: %s",
                   holder->lexicon_file_->filename().c_str());
        return nullptr;
    }
  }
  synthesizer->lexicon_ = holder->lexicon_.get();

  // Runs after the parameters, the attributes and the lexicon are in place, so a class may use
  // them while it loads.
  if (!synthesizer->LoadSpecializedData(&project, params_factory, data_factory,
                                        use_data_factory, holder)) {
    TAVO_ERROR("Failed to load specialized data");
    return nullptr;
  }

  // The voice file always comes from the data factory, whatever `use_data_factory` says.
  holder->voice_file_.reset(data_factory->Manufacture());
  if (holder->voice_file_ == nullptr ||
      !project.Open(holder->voice_file_.get(), "RunVoiceFile",
                    FileResource::kNoHint)) {
    TAVO_ERROR("Failed to load \"RunVoiceFile\" \"%s\" from project file",
               ProjectValue(project, "RunVoiceFile").c_str());
    return nullptr;
  }
  if (!synthesizer->LoadVoice(holder->voice_file_.get())) {
    TAVO_ERROR("Failed to load voice: %s",
               holder->voice_file_->filename().c_str());
    return nullptr;
  }
  // Ownership passes to the caller only now; every earlier return frees the synthesizer.
  return synthesizer.release();
}

}  // namespace tavo
}  // namespace speech
