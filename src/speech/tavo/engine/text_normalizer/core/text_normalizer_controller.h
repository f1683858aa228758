// TextNormalizerController: the chain of text-normaliser modules that the
// voice's "text_norm.modules" lists, in list order (a name may appear twice:
// two instances). It creates and sets up the modules, loads their data and
// runs them over each request, stopping at the first module that fails.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_CONTROLLER_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_CONTROLLER_H_

#include <string>
#include <utility>
#include <vector>

#include "speech/tavo/engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace tavo {

class TextNormalizerController {
 public:
  TextNormalizerController() = default;
  TextNormalizerController(const TextNormalizerController&) = delete;
  TextNormalizerController& operator=(const TextNormalizerController&) = delete;
  // Deletes every module.
  virtual ~TextNormalizerController();

  // Passes the arguments to each module's LoadSpecializedData in list order,
  // stopping at the first false (then false).
  virtual bool LoadSpecializedData(const ProjectFile* project,
                                   const FileResourceFactoryBase* factory_a,
                                   const FileResourceFactoryBase* factory_b);
  // Creates and sets up every module "text_norm.modules" names, in order.
  // False, after an error, when the key is missing or not a list of strings,
  // a name is not registered or a module's Setup fails; the modules made
  // before the failure stay in the chain.
  virtual bool Setup(const TreeMap* params, const Lexicon* lexicon);
  // Runs every module over `output`, stopping at the first false (then
  // false). An empty chain gives true.
  virtual bool Run(SynthesisOutput* output) const;
  // Runs the first module named exactly `name`; false when there is none.
  virtual bool RunModule(const std::string& name,
                         SynthesisOutput* output) const;
  // Deletes every module and empties the chain.
  virtual void Cleanup();

  // The first module named exactly `name`, or null.
  const TextNormalizerModule* Find(const std::string& name) const;
  // The chain's names, in order.
  std::vector<std::string> ModuleNames() const;

 private:
  std::vector<std::pair<std::string, TextNormalizerModule*>> modules_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_CONTROLLER_H_
