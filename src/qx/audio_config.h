// The configuration of an audio stream (QXB_AudioConfig): 16-bit stereo at
// a sample rate, with a number of sample frames per callback.

#ifndef QX_AUDIO_CONFIG_H_
#define QX_AUDIO_CONFIG_H_

#include <cstdint>

#include "qx/instance.h"
#include "qx/qx_types.h"
#include "qx/resource.h"

namespace qx {

class AudioConfig : public Resource {
 public:
  AudioConfig() = default;
  // A 16-bit stereo configuration; null when the host refuses it.
  AudioConfig(const InstanceHandle& instance, QX_AudioSampleRate sample_rate,
              uint32_t sample_frame_count);

  // The frame count the host prefers near `requested_frames`, or 0 when it
  // cannot say. The first form is the newer interface's
  // (QXB_AUDIOCONFIG_INTERFACE_1_1), the second the older one's.
  static uint32_t RecommendSampleFrameCount(const InstanceHandle& instance,
                                            QX_AudioSampleRate sample_rate,
                                            uint32_t requested_frames);
  static uint32_t RecommendSampleFrameCount(QX_AudioSampleRate sample_rate,
                                            uint32_t requested_frames);

  QX_AudioSampleRate sample_rate() const;
  uint32_t sample_frame_count() const;
};

}  // namespace qx

#endif  // QX_AUDIO_CONFIG_H_
