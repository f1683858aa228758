// The audio output the service plays through, and the provider of samples
// (the service) that the output asks to fill the host's buffers.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_AUDIO_OUTPUT_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_AUDIO_OUTPUT_H_

namespace speech_client_synthesis_service {

class AudioProvider {
 public:
  virtual ~AudioProvider() = default;
  // Fills `frames` × `channels` interleaved 16-bit samples; called on the
  // host's audio thread.
  virtual bool FillAudioBuffer(short* samples, int frames, int channels) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Remembers the provider and prepares the stream (stopped).
  virtual bool Init(AudioProvider* provider) = 0;
  virtual bool StartAudio() = 0;
  virtual bool StopAudio() = 0;
  virtual int GetSampleRate() const = 0;
  virtual int GetChannelCount() const = 0;
  // Frames per host buffer.
  virtual int GetChunkSizeInFrames() const = 0;
  // Frames of buffering the service keeps.
  virtual int GetTotalBufferSizeInFrames() const = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_AUDIO_OUTPUT_H_
