// Chooses the voice class of an HMM voice file from its start: the magic
// line and the optional COMPRESSION section. `Voice` is a voice family, a
// class template over the four encoding traits.
#ifndef SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_ABSTRACT_VOICE_FACTORY_H_
#define SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_ABSTRACT_VOICE_FACTORY_H_

#include "speech/tavo/engine/hmm/core/hmm_voice.h"

namespace speech {
namespace tavo {

class FileResource;

namespace hmm {

template <template <class> class Voice>
class AbstractVoiceFactory {
 public:
  // With `file` just after the voice-info line: a new empty voice (owned by
  // the caller) of the class the file's COMPRESSION value names, flexible
  // without the section, with `file` set back to where it was. Null after
  // an error line, `file` then left where reading stopped.
  static HmmVoice* Make(FileResource* file);
};

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_SYNTHESIZER_COMMON_ABSTRACT_VOICE_FACTORY_H_
