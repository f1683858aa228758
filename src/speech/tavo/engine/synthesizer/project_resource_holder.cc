/*
 * Defines the holder's destructor, which resets each owned resource explicitly, in its own fixed
 * order rather than in reverse member order.
 */
#include "speech/tavo/engine/synthesizer/project_resource_holder.h"

namespace speech {
namespace tavo {

ProjectResourceHolder::~ProjectResourceHolder() {
  lexicon_file_.reset();
  voice_file_.reset();
  composite_audio_file_.reset();
  lexicon_.reset();
  params_.reset();
  secondary_voice_file_.reset();
}

}  // namespace tavo
}  // namespace speech
