// ProjectResourceHolder: what the synthesizer and the text normaliser of one
// voice share: the merged parameter map, the voice lexicon and the open data
// files behind them. The engine wrapper makes it empty before creating the
// synthesizer, and it must outlive the synthesizer and the text normaliser,
// which keep pointers into it.

#ifndef SPEECH_TAVO_ENGINE_SYNTHESIZER_PROJECT_RESOURCE_HOLDER_H_
#define SPEECH_TAVO_ENGINE_SYNTHESIZER_PROJECT_RESOURCE_HOLDER_H_

#include <memory>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace tavo {

class ProjectResourceHolder {
 public:
  ProjectResourceHolder() = default;
  ProjectResourceHolder(const ProjectResourceHolder&) = delete;
  ProjectResourceHolder& operator=(const ProjectResourceHolder&) = delete;
  // Frees the lexicon's file, the voice file, the composite audio file, the
  // lexicon, the parameters and the secondary voice file, in that order.
  ~ProjectResourceHolder();

  // The open "CompositeAudioFile" (hybrid synthesizer).
  std::unique_ptr<FileResource> composite_audio_file_;
  // The open "RunVoiceFile".
  std::unique_ptr<FileResource> voice_file_;
  // The open "ActiveLexicon" file; a compressed lexicon reads its bytes in
  // place, so this file lives as long as the lexicon.
  std::unique_ptr<FileResource> lexicon_file_;
  // The open "SecondaryVoiceFile" (hybrid synthesizer).
  std::unique_ptr<FileResource> secondary_voice_file_;
  // The voice lexicon.
  std::unique_ptr<Lexicon> lexicon_;
  // The merged voice parameters.
  std::unique_ptr<TreeMap> params_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_SYNTHESIZER_PROJECT_RESOURCE_HOLDER_H_
