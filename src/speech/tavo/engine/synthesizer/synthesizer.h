// Synthesizer: the engine object of one voice, the abstract back end that
// turns the word ids of a request into audio.
//
// Create makes it once from the voice project: it merges the parameter files
// the project names into one map, makes the class registered under the
// parameter "synthesis_method" (synthesizer_factory.h), compiles the
// linguistic attributes, loads the voice lexicon and lets the class load its
// own data and its voice. Requests then run through the virtual operations;
// all per-request state lives in the SynthesisOutput and the SynthesisState,
// so a made synthesizer is only read.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIZER_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIZER_H_

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/ling_arch/linguistic_utterance.h"
#include "speech/tavo/engine/ling_arch/track.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"
#include "speech/tavo/engine/synthesizer/linguistic_attributes.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"
#include "speech/tavo/engine/synthesizer/synthesis_output.h"
#include "speech/tavo/engine/synthesizer/synthesis_state.h"
#include "speech/tavo/public/virelle_output_info.pb.h"

namespace speech {
namespace tavo {

class Synthesizer {
 public:
  Synthesizer() = default;
  Synthesizer(const Synthesizer&) = delete;
  Synthesizer& operator=(const Synthesizer&) = delete;
  // Deletes the linguistic attributes.
  virtual ~Synthesizer();

  // Builds the linguistic utterance and the units of one request from its
  // word ids; every class starts with WordIdsToUtterance.
  virtual bool WordIdsToUnits(SynthesisOutput* output) const = 0;
  // Whether the request holds a word that is not silence: a word with a
  // "name" other than "sil".
  virtual bool IsAudiable(const SynthesisOutput* output) const;
  // Synthesises the whole utterance into the output's wave.
  virtual bool UnitsToWaveWhole(SynthesisOutput* output) const = 0;
  // Prepares streamed synthesis; the caller owns the state. Null on failure.
  virtual SynthesisState* InitStreaming(SynthesisOutput* output) const = 0;
  // Writes the next piece of audio into `buffer` (room for `size` samples),
  // returns the number of samples written and sets the state's status:
  // running while more follows, finished after the last piece, failed.
  virtual int UnitsToWaveStreamed(SynthesisOutput* output, short* buffer,
                                  unsigned int size,
                                  SynthesisState* state) const = 0;
  // Fills the timing message (output_info_builder.h).
  virtual bool GenerateOutputInfo(const SynthesisOutput* output,
                                  output_info::Utterance* info) const = 0;
  // Whole-utterance synthesis; `natural` and `reference` (may be null) are a
  // recorded prosody track and its utterance for copying prosody.
  virtual bool Synthesize(SynthesisOutput* output, int n_best,
                          const Track* natural,
                          const LinguisticUtterance* reference) const = 0;
  // The output rate of the voice in Hz.
  virtual int SamplingRate() const = 0;
  // Reads the voice file.
  virtual bool LoadVoice(FileResource* voice) = 0;
  // Loads further data a class needs, through `data_factory` when
  // `use_data_factory` is true, else through `params_factory`. The base
  // loads nothing and returns true.
  virtual bool LoadSpecializedData(
      const ProjectFile* project, const FileResourceFactoryBase* params_factory,
      const FileResourceFactoryBase* data_factory, bool use_data_factory,
      ProjectResourceHolder* holder);

  // Makes the synthesizer of the voice `project` describes, filling `holder`
  // with the merged parameters, the lexicon and the open files. A new
  // synthesizer owned by the caller, or null after an error line (what was
  // loaded into the holder stays there).
  static Synthesizer* Create(const ProjectFile& project, bool use_data_factory,
                             ProjectResourceHolder* holder,
                             const FileResourceFactoryBase* params_factory,
                             const FileResourceFactoryBase* data_factory);

  // Makes and initialises the linguistic attributes from the parameters;
  // true at once when they exist already.
  bool CompileLinguisticAttributes();

  // Completes the request's utterance: syllables and segments from the
  // lexicons, the phonetic unit list, unit and model restrictions and
  // voice modifications spread down to the items, and the HMM labels for
  // voices that need them. False after an error line; the caller gives the
  // request up.
  bool WordIdsToUtterance(SynthesisOutput* output) const;

  const TreeMap* params() const { return params_; }
  const Lexicon* lexicon() const { return lexicon_; }
  const LinguisticAttributes* linguistic_attributes() const {
    return linguistic_attributes_;
  }

 protected:
  // The merged voice parameters (the holder's).
  TreeMap* params_ = nullptr;
  // The voice lexicon (the holder's).
  Lexicon* lexicon_ = nullptr;
  // Owned.
  LinguisticAttributes* linguistic_attributes_ = nullptr;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_SYNTHESIZER_H_
