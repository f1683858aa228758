// TextNormalizer: the text normaliser's face towards the engine. Init loads
// the text-normaliser parameter files into the voice's shared parameter map,
// makes sure the voice lexicon is loaded and builds the module chain;
// TokenizeAndSettings turns one request's markup into a new SynthesisOutput
// (framed token stream, request parameters, request lexicon with the checked
// user entries), over which the engine then runs controller()->Run.

#ifndef SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_H_
#define SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_H_

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/text_normalizer/core/text_normalizer_controller.h"
#include "speech/tavo/public/virelle_markup.pb.h"
#include "speech/tavo2/public/virelle_markup.pb.h"

namespace speech {
namespace tavo {

class TextNormalizer {
 public:
  // No lexicon or parameters yet, an empty controller.
  TextNormalizer();
  TextNormalizer(const TextNormalizer&) = delete;
  TextNormalizer& operator=(const TextNormalizer&) = delete;
  // Deletes the controller and its modules; the holder keeps the map and
  // the lexicon.
  virtual ~TextNormalizer();

  // Called once, after the synthesizer was made from the same project and
  // holder (which must outlive this object). False, after logging why, when
  // a project key, parameter file or the lexicon is missing or bad, or a
  // module cannot be set up or load its data.
  bool Init(const ProjectFile& project, ProjectResourceHolder* holder,
            const FileResourceFactoryBase* params_factory,
            const FileResourceFactoryBase* lexicon_factory);
  // Lets every module load its data; the last step of Init.
  virtual bool LoadSpecializedData(const ProjectFile* project,
                                   const FileResourceFactoryBase* factory_a,
                                   const FileResourceFactoryBase* factory_b);

  // A new output (the caller's) for exactly one of the two markups, or null
  // after logging why. Safe to call from one thread at a time after Init.
  SynthesisOutput* TokenizeAndSettings(const markup::Sentence* sentence,
                                       const Sentence* tavo2_sentence) const;

  TextNormalizerController* controller() { return controller_; }
  const TextNormalizerController* controller() const { return controller_; }

 private:
  // The Sorvi path; false after logging why.
  bool Tokenize(const markup::Sentence& sentence,
                SynthesisOutput* output) const;

  const Lexicon* lexicon_ = nullptr;
  const TreeMap* params_ = nullptr;
  TextNormalizerController* controller_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TEXT_NORMALIZER_CORE_TEXT_NORMALIZER_H_
