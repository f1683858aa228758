/*
 * Owns the modules as raw pointers in a vector of name-module pairs, in the order
 * "text_norm.modules" lists them. Setup makes each module through the factory registry and keeps
 * it only after its own Setup succeeds. LoadSpecializedData and Run walk the vector in order and
 * stop at the first false. Find and RunModule use the first entry whose name is exactly equal.
 * Cleanup, also called by the destructor, deletes every module.
 */
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_controller.h"

#include "speech/tavo/engine/common/core/cancellation.h"
#include "speech/tavo/engine/common/core/logger.h"
#include "speech/tavo/engine/common/core/typed_params.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module_factory.h"

namespace speech {
namespace tavo {

TextNormalizerController::~TextNormalizerController() { Cleanup(); }

bool TextNormalizerController::LoadSpecializedData(
    const ProjectFile* project, const FileResourceFactoryBase* factory_a,
    const FileResourceFactoryBase* factory_b) {
  bool ok = true;
  for (auto& entry : modules_) {
    // The flag is checked before each call, so modules after a failure never load their data.
    if (!ok) break;
    ok = entry.second->LoadSpecializedData(project, factory_a, factory_b);
  }
  return ok;
}

bool TextNormalizerController::Setup(const TreeMap* params,
                                     const Lexicon* lexicon) {
  if (params == nullptr || !params->dot_contains("text_norm.modules")) {
    TAVO_ERROR("XX Configuration does not contain text_norm.modules");
    return false;
  }
  const std::vector<std::string>* names =
      typed_params::StringList(*params, "text_norm.modules");
  // StringList logs its own error when the key holds another kind, so nothing more is logged here.
  if (names == nullptr) return false;
  for (const std::string& name : *names) {
    const TextNormalizerModuleFactoryFunction factory =
        TextNormalizerModuleFactory::Find(name);
    // An unregistered name and a factory that returns null get the same error.
    TextNormalizerModule* module =
        factory == nullptr ? nullptr : factory(params, lexicon);
    if (module == nullptr) {
      TAVO_ERROR("Configuration does not contain text_norm module '%s'",
                 name.c_str());
      return false;
    }
    if (!module->Setup()) {
      // The failed module never joined modules_, so it is deleted here. The modules before it stay
      // for Cleanup.
      delete module;
      TAVO_ERROR("Failed to setup text_norm module '%s'", name.c_str());
      return false;
    }
    modules_.emplace_back(name, module);
  }
  return true;
}

bool TextNormalizerController::Run(SynthesisOutput* output) const {
  bool ok = true;
  for (const auto& entry : modules_) {
    // Cancellation is checked before each module, so a cancelled request stops between modules.
    // With an empty chain the loop never runs and the result is true.
    if (!ok || SynthesisCancelled()) return false;
    ok = entry.second->Run(output);
  }
  return ok;
}

bool TextNormalizerController::RunModule(const std::string& name,
                                         SynthesisOutput* output) const {
  const TextNormalizerModule* module = Find(name);
  return module != nullptr && module->Run(output);
}

void TextNormalizerController::Cleanup() {
  // The vector is emptied after deleting, so the destructor's later call to Cleanup deletes
  // nothing twice.
  for (auto& entry : modules_) delete entry.second;
  modules_.clear();
}

const TextNormalizerModule* TextNormalizerController::Find(
    const std::string& name) const {
  for (const auto& entry : modules_) {
    if (entry.first == name) return entry.second;
  }
  return nullptr;
}

std::vector<std::string> TextNormalizerController::ModuleNames() const {
  std::vector<std::string> names;
  for (const auto& entry : modules_) names.push_back(entry.first);
  return names;
}

}  // namespace tavo
}  // namespace speech
