/*
 * Loads the number-name grammar through the voice project. The steps run in a fixed order: the
 * project key must exist, then a factory must be given, then it must make a resource, then the
 * project must open the resource, then the grammar must load in byte mode. Each failure logs and
 * returns false. Success then depends on the derived class's CheckGrammars.
 */
#include "speech/tavo/engine/text_normalizer/verbalize/fst_verbalizer.h"

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

FstVerbalizer::FstVerbalizer(const TreeMap* params, const Lexicon* lexicon)
    : VerbalizeController(params, lexicon),
      grammar_(std::make_unique<FstGrammar>()) {}

FstVerbalizer::~FstVerbalizer() = default;

bool FstVerbalizer::LoadSpecializedData(
    const ProjectFile* project, const FileResourceFactoryBase* factory,
    const FileResourceFactoryBase* /*second_factory*/) {
  const char kKey[] = "TextNormNumberGrammar";
  // A null project is refused with the same message as a project lacking the key.
  if (project == nullptr || !project->tree_map().contains(kKey)) {
    TAVO_ERROR("Qel must contain a definition for TextNormNumberGrammar");
    return false;
  }
  if (factory == nullptr) {
    TAVO_ERROR("No file resource factory for \"TextNormNumberGrammar\"");
    return false;
  }
  // The resource is owned here only for the load and is destroyed when the method returns.
  const std::unique_ptr<FileResource> resource(factory->Manufacture());
  if (resource == nullptr) {
    TAVO_ERROR("No file resource for \"TextNormNumberGrammar\"");
    return false;
  }
  if (!project->Open(resource.get(), kKey, FileResource::kNoHint)) {
    // A resource that failed to open has no name: the project's is told.
    TAVO_ERROR("Couldn't open \"TextNormNumberGrammar\" from \"%s\"",
               project->get_full(kKey).c_str());
    return false;
  }
  if (!grammar_->Load(resource.get(), "byte", "byte")) {
    TAVO_ERROR("Error loading \"TextNormNumberGrammar\" from \"%s\"",
               resource->filename().c_str());
    return false;
  }
  // Returns false when the loaded grammar lacks a rule the language verbalizer needs.
  return CheckGrammars();
}

}  // namespace tavo
}  // namespace speech
