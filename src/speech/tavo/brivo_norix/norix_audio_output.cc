#include "speech/tavo/brivo_norix/norix_audio_output.h"

#include <cstring>

#include "qx/audio_config.h"
#include "speech/client/synthesis_service/logging.h"

namespace speech_tavo_brivo_norix {
namespace {

const char kLogFile[] = "speech/tavo/brivo_norix/norix_tts_plugin";

}  // namespace

NorixAudioOutput::NorixAudioOutput(const qx::InstanceHandle& instance,
                                   int chunk_size_frames)
    : instance_(instance), chunk_size_(chunk_size_frames) {}

NorixAudioOutput::~NorixAudioOutput() {
  // Releasing the stream stops it; no callback runs afterwards.
  if (audio_ != nullptr) audio_->StopPlayback();
  audio_.reset();
}

bool NorixAudioOutput::Init(
    speech_client_synthesis_service::AudioProvider* provider) {
  if (audio_ != nullptr) {
    // A restart: the old stream goes before the provider changes.
    audio_->StopPlayback();
    audio_.reset();
  }
  provider_ = provider;
  const QX_AudioSampleRate rate = QX_AUDIOSAMPLERATE_44100;
  const uint32_t requested = chunk_size_ > 0 ? chunk_size_ : 0;
  // The newer configuration interface takes the instance; a host that only
  // offers the older one answers without it.
  uint32_t recommended =
      qx::AudioConfig::RecommendSampleFrameCount(instance_, rate, requested);
  if (recommended == 0) {
    recommended = qx::AudioConfig::RecommendSampleFrameCount(rate, requested);
  }
  // A host that cannot recommend a count leaves the requested one.
  if (recommended > 0) chunk_size_ = static_cast<int>(recommended);
  qx::AudioConfig config(instance_, rate, static_cast<uint32_t>(chunk_size_));
  audio_.reset(new qx::Audio(instance_, config, &AudioCallback, this));
  return true;
}

bool NorixAudioOutput::StartAudio() {
  return audio_ != nullptr && audio_->StartPlayback();
}

bool NorixAudioOutput::StopAudio() {
  return audio_ != nullptr && audio_->StopPlayback();
}

void NorixAudioOutput::AudioCallback(void* buffer, uint32_t size_in_bytes,
                                     void* user_data) {
  NorixAudioOutput* self = static_cast<NorixAudioOutput*>(user_data);
  const uint32_t channels = self->GetChannelCount();
  const uint32_t bytes_per_frame = 2 * channels;
  if (size_in_bytes % bytes_per_frame != 0) {
    // The host's buffer does not hold whole frames: it gets silence, and
    // the ring keeps its audio for the next buffer.
    TTS_LOG(kError, kLogFile)
        << "Fatal: got odd buffer size: " << size_in_bytes;
    if (buffer != nullptr) memset(buffer, 0, size_in_bytes);
    return;
  }
  if (self->provider_ == nullptr || buffer == nullptr) return;
  self->provider_->FillAudioBuffer(static_cast<short*>(buffer),
                                   size_in_bytes / bytes_per_frame, channels);
}

}  // namespace speech_tavo_brivo_norix
