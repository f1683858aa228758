/*
 * Wraps the host's audio-config and audio interfaces as resource objects. Each call first fetches
 * the host and checks that it offers the interface version it needs. When either check fails, the
 * call returns 0, false or QX_AUDIOSAMPLERATE_NONE without contacting the host. Config creation
 * and the config getters prefer interface 1.1 and fall back to 1.0. The recommendation that takes
 * an instance requires 1.1, while the one without an instance requires 1.0 and passes instance 0.
 */
#include "qx/audio.h"

#include "qx/host.h"

namespace qx {
namespace {

Host* ConfigHost(const char* version) {
  Host* host = GetHost();
  // A missing host and a missing interface are both reported as null.
  if (host == nullptr || !host->HasInterface(version)) return nullptr;
  return host;
}

Host* AnyConfigHost() {
  Host* host = ConfigHost(QXB_AUDIOCONFIG_INTERFACE_1_1);
  // Tries 1.1 first, and falls back to 1.0 only when 1.1 is unavailable.
  return host != nullptr ? host : ConfigHost(QXB_AUDIOCONFIG_INTERFACE_1_0);
}

Host* AudioHost() { return ConfigHost(QXB_AUDIO_INTERFACE); }

QX_Resource CreateConfig(const InstanceHandle& instance,
                         QX_AudioSampleRate sample_rate, uint32_t frames) {
  Host* host = AnyConfigHost();
  // A resource of 0 is what the Resource base receives when no interface is present.
  if (host == nullptr) return 0;
  return host->CreateAudioConfig(instance.qx_instance(), sample_rate, frames);
}

QX_Resource CreateAudio(const InstanceHandle& instance,
                        const AudioConfig& config, QX_AudioCallback callback,
                        void* user_data) {
  Host* host = AudioHost();
  // A null config yields resource 0 without calling the host.
  if (host == nullptr || config.is_null()) return 0;
  return host->CreateAudio(instance.qx_instance(), config.qx_resource(),
                           callback, user_data);
}

}  // namespace

AudioConfig::AudioConfig(const InstanceHandle& instance,
                         QX_AudioSampleRate sample_rate,
                         uint32_t sample_frame_count)
    : Resource(CreateConfig(instance, sample_rate, sample_frame_count)) {}

uint32_t AudioConfig::RecommendSampleFrameCount(const InstanceHandle& instance,
                                                QX_AudioSampleRate sample_rate,
                                                uint32_t requested_frames) {
  Host* host = ConfigHost(QXB_AUDIOCONFIG_INTERFACE_1_1);
  // An instance of 0 also returns 0 here, without calling the host.
  if (host == nullptr || instance.qx_instance() == 0) return 0;
  return host->RecommendSampleFrameCount(instance.qx_instance(), sample_rate,
                                         requested_frames);
}

uint32_t AudioConfig::RecommendSampleFrameCount(QX_AudioSampleRate sample_rate,
                                                uint32_t requested_frames) {
  Host* host = ConfigHost(QXB_AUDIOCONFIG_INTERFACE_1_0);
  if (host == nullptr) return 0;
  // The 1.0 form of the call takes no instance, so 0 is passed in its place.
  return host->RecommendSampleFrameCount(0, sample_rate, requested_frames);
}

QX_AudioSampleRate AudioConfig::sample_rate() const {
  Host* host = AnyConfigHost();
  if (host == nullptr || is_null()) return QX_AUDIOSAMPLERATE_NONE;
  return host->GetAudioConfigSampleRate(qx_resource());
}

uint32_t AudioConfig::sample_frame_count() const {
  Host* host = AnyConfigHost();
  if (host == nullptr || is_null()) return 0;
  return host->GetAudioConfigSampleFrameCount(qx_resource());
}

Audio::Audio(const InstanceHandle& instance, const AudioConfig& config,
             QX_AudioCallback callback, void* user_data)
    : Resource(CreateAudio(instance, config, callback, user_data)),
      config_(config) {}

bool Audio::StartPlayback() {
  Host* host = AudioHost();
  // A null audio resource gives false without calling the host; StopPlayback below follows the
  // same rule.
  if (host == nullptr || is_null()) return false;
  return host->StartPlayback(qx_resource());
}

bool Audio::StopPlayback() {
  Host* host = AudioHost();
  if (host == nullptr || is_null()) return false;
  return host->StopPlayback(qx_resource());
}

}  // namespace qx
