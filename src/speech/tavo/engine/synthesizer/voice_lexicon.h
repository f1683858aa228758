// Loading the voice lexicon that a project names under "ActiveLexicon", for
// the synthesizer and for the text normaliser set-up, whichever comes first.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_LEXICON_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_LEXICON_H_

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/project_file.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"

namespace speech {
namespace tavo {

enum class VoiceLexiconLoad {
  kLoaded,
  // The "ActiveLexicon" file could not be opened.
  kOpenFailed,
  // The file is not a lexicon, or the language to keep is not a string.
  kLoadFailed,
};

// Makes the holder's lexicon file with `data_factory`, opens "ActiveLexicon"
// on it and loads the lexicon into the holder. A combined lexicon is reduced
// to the pronunciations of the language `params` names under "language",
// when it names one; a compressed lexicon is kept whole. The caller logs the
// failure in its own words (the loader has logged why).
VoiceLexiconLoad LoadVoiceLexicon(const ProjectFile& project,
                                  const FileResourceFactoryBase& data_factory,
                                  const TreeMap& params,
                                  ProjectResourceHolder* holder);

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_VOICE_LEXICON_H_
