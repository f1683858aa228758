// The in-process host's audio: configurations, streams and the sink that
// keeps what the streams played.
//
// A stream calls its callback in one of three ways:
//   kCapture   on its own audio thread, block after block without pause;
//              blocks of pure silence (an idle or starved provider) are not
//              kept unless asked for.
//   kRealTime  on its own audio thread, one block per block duration.
//   kPumped    only when a test calls Pump, on the test's thread.
// Every block it keeps goes to the sink: a buffer of samples and, when
// asked for, a WAV file.

#ifndef QX_AUDIO_STREAM_H_
#define QX_AUDIO_STREAM_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qx/qx_types.h"
#include "qx/resource_table.h"
#include "qx/wav_writer.h"

namespace qx {

enum class AudioMode { kCapture, kRealTime, kPumped };

class AudioSink {
 public:
  // `wav_path` empty keeps the samples in memory only.
  explicit AudioSink(std::string wav_path);
  ~AudioSink();

  // Keeps `frames` interleaved stereo frames.
  void Append(const int16_t* samples, size_t frames, int sample_rate);
  // The frames kept since the last call.
  std::vector<int16_t> Take();
  int64_t frames() const;
  // Completes the WAV file; later blocks start no new file.
  bool Finish();

 private:
  const std::string wav_path_;
  mutable std::mutex mutex_;
  std::vector<int16_t> samples_;
  int64_t frames_ = 0;
  WavWriter wav_;
  bool wav_failed_ = false;
  bool finished_ = false;
};

class AudioConfigResource : public HostResource {
 public:
  AudioConfigResource(QX_AudioSampleRate sample_rate, uint32_t frames)
      : sample_rate_(sample_rate), frames_(frames) {}
  QX_AudioSampleRate sample_rate() const { return sample_rate_; }
  uint32_t frames() const { return frames_; }

 private:
  const QX_AudioSampleRate sample_rate_;
  const uint32_t frames_;
};

class AudioStream : public HostResource {
 public:
  struct Settings {
    QX_AudioCallback callback = nullptr;
    void* user_data = nullptr;
    QX_AudioSampleRate sample_rate = QX_AUDIOSAMPLERATE_44100;
    uint32_t frames = 0;
    AudioMode mode = AudioMode::kCapture;
    bool capture_silence = false;
    AudioSink* sink = nullptr;  // not owned; outlives the stream
  };

  explicit AudioStream(const Settings& settings);
  ~AudioStream() override;

  bool Start();
  // Returns once the callback is not running, unless called from the
  // callback itself.
  bool Stop();
  bool playing() const;

  // kPumped: runs the callback once on the calling thread with the buffer
  // and keeps its whole frames; false when not playing.
  bool Pump(void* buffer, uint32_t bytes);

 private:
  void ThreadMain();
  // Runs the callback; true when the block was kept.
  bool Deliver(void* buffer, uint32_t bytes, bool keep_silence);

  const Settings settings_;
  mutable std::mutex state_mutex_;
  bool playing_ = false;
  std::thread thread_;
  std::atomic<bool> stop_requested_{false};
  // Held while the callback runs; Stop takes it to wait for a running one.
  std::mutex callback_mutex_;
  std::atomic<std::thread::id> callback_thread_{std::thread::id()};
};

}  // namespace qx

#endif  // QX_AUDIO_STREAM_H_
