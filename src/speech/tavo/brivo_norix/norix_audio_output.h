// The audio output of the plug-in: the host's audio stream (16-bit stereo
// at 44100 Hz, in buffers of the frame count the host recommends), filled
// from the audio provider on the host's audio thread.

#ifndef SPEECH_TAVO_BRIVO_NORIX_NORIX_AUDIO_OUTPUT_H_
#define SPEECH_TAVO_BRIVO_NORIX_NORIX_AUDIO_OUTPUT_H_

#include <cstdint>
#include <memory>

#include "qx/audio.h"
#include "qx/instance.h"
#include "speech/client/synthesis_service/audio_output.h"

namespace speech_tavo_brivo_norix {

class NorixAudioOutput : public speech_client_synthesis_service::AudioOutput {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Creates nothing on the host yet; `chunk_size_frames` is the frame count
  // to ask the host for.
  NorixAudioOutput(const qx::InstanceHandle& instance, int chunk_size_frames);
  ~NorixAudioOutput() override;

  NorixAudioOutput(const NorixAudioOutput&) = delete;
  NorixAudioOutput& operator=(const NorixAudioOutput&) = delete;

  // Takes the host's recommended frame count and creates the stream,
  // stopped. Always true: a stream the host refused shows as StartAudio
  // returning false.
  bool Init(speech_client_synthesis_service::AudioProvider* provider) override;
  bool StartAudio() override;
  bool StopAudio() override;
  int GetSampleRate() const override { return kSampleRate; }
  int GetChannelCount() const override { return kChannels; }
  int GetChunkSizeInFrames() const override { return chunk_size_; }
  int GetTotalBufferSizeInFrames() const override {
    return 4 * GetChunkSizeInFrames();
  }

  // The stream's callback, on the host's audio thread.
  static void AudioCallback(void* buffer, uint32_t size_in_bytes,
                            void* user_data);

 private:
  const qx::InstanceHandle instance_;
  std::unique_ptr<qx::Audio> audio_;
  speech_client_synthesis_service::AudioProvider* provider_ = nullptr;
  int chunk_size_;
};

}  // namespace speech_tavo_brivo_norix

#endif  // SPEECH_TAVO_BRIVO_NORIX_NORIX_AUDIO_OUTPUT_H_
