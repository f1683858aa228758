// TextNormalizerModule: one named step of the first-generation text
// normaliser, rewriting a request's SynthesisOutput in place (classify
// tokens, parse non-standard words, resolve homographs and variants,
// verbalize, predict pronunciations).
//
// Every module class has a constructor taking (params, lexicon), which it
// keeps without owning, and is entered into the module registry under its
// class name (text_normalizer_module_factory.h). The controller calls Setup
// once, LoadSpecializedData once, then Run once per request; a module keeps
// no per-request state in itself (Run is const).

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_H_

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"

namespace speech {
namespace tavo {

class TextNormalizerModule {
 public:
  TextNormalizerModule(const TreeMap* params, const Lexicon* lexicon)
      : lexicon_(lexicon), params_(params) {}
  TextNormalizerModule(const TextNormalizerModule&) = delete;
  TextNormalizerModule& operator=(const TextNormalizerModule&) = delete;
  // Forgets the map and the lexicon; frees neither.
  virtual ~TextNormalizerModule();

  // Loads data files named by the voice project; the base loads nothing.
  virtual bool LoadSpecializedData(const ProjectFile* project,
                                   const FileResourceFactoryBase* factory_a,
                                   const FileResourceFactoryBase* factory_b);
  // Reads the module's parameters; false after one logged error.
  virtual bool Setup();
  // The module's work on one request; false fails the request.
  virtual bool Run(SynthesisOutput* output) const = 0;

 protected:
  // The voice lexicon and the merged voice parameters; not owned.
  const Lexicon* lexicon_;
  const TreeMap* params_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_MODULE_H_
