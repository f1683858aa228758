// An audio output stream (QXB_Audio). Once playback starts the host calls
// the callback on its own audio thread whenever it needs samples.

#ifndef QX_AUDIO_H_
#define QX_AUDIO_H_

#include "qx/audio_config.h"
#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/resource.h"

namespace qx {

class Audio : public Resource {
 public:
  Audio() = default;
  // A stopped stream; null when the host refuses it.
  Audio(const InstanceHandle& instance, const AudioConfig& config,
        QX_AudioCallback callback, void* user_data);

  const AudioConfig& config() const { return config_; }

  // False when the host cannot play (no stream, no audio interface).
  bool StartPlayback();
  // After this returns the callback does not run until playback starts
  // again.
  bool StopPlayback();

 private:
  AudioConfig config_;
};

}  // namespace qx

#endif  // QX_AUDIO_H_
