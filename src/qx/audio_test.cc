// Audio configurations and the three kinds of audio stream of the
// in-process host.

#include "qx/audio.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "qx/audio_config.h"
#include "qx/qx_test_util.h"

namespace qx {
namespace {

using testing_util::HostTest;
using testing_util::TempDir;

// A provider of samples: block k (counting from 1) holds the value k in
// every sample, for the first `blocks` blocks; silence afterwards.
struct Counter {
  // Counts every call, silent ones too; atomic because the stream's thread writes it while the
  // test reads it.
  std::atomic<int> calls{0};
  std::atomic<uint32_t> last_bytes{0};
  int blocks = 1 << 30;
  std::atomic<bool> stop_from_callback{false};
  Audio* audio = nullptr;

  // Writes bytes / 2 samples, so with 7 bytes 3 samples are written and the last byte is
  // untouched. With stop_from_callback it stops the stream from inside its own callback.
  static void Fill(void* buffer, uint32_t bytes, void* user_data) {
    Counter* self = static_cast<Counter*>(user_data);
    int call = ++self->calls;
    self->last_bytes = bytes;
    int16_t value = call <= self->blocks ? static_cast<int16_t>(call) : 0;
    int16_t* samples = static_cast<int16_t*>(buffer);
    for (uint32_t i = 0; i < bytes / 2; ++i) samples[i] = value;
    if (self->stop_from_callback) self->audio->StopPlayback();
  }
};

class AudioTest : public HostTest {
 protected:
  // 4410 is the frame count the recommendation checks expect back; wav_path_ stays empty, so no
  // WAV file, unless a test sets it before calling Start.
  void Start(AudioMode mode) {
    InProcessHost::Options options;
    options.audio_mode = mode;
    options.recommended_frames = 4410;
    options.wav_path = wav_path_;
    StartHost(options);
  }
  Audio MakeAudio(Counter* counter, uint32_t frames) {
    AudioConfig config(InstanceHandle(instance_), QX_AUDIOSAMPLERATE_44100,
                       frames);
    EXPECT_FALSE(config.is_null());
    return Audio(InstanceHandle(instance_), config, &Counter::Fill, counter);
  }

  TempDir dir_;
  std::string wav_path_;
};

// 22050 is not an accepted rate and gives 0; once interface 1.1 is withdrawn the newer form gives
// 0 too. 63 and 32769 frames are refused while 4410 is accepted; without the audio interface the
// stream is null and cannot start.
TEST_F(AudioTest, RecommendationsAndConfigurations) {
  Start(AudioMode::kPumped);
  InstanceHandle instance(instance_);
  EXPECT_EQ(AudioConfig::RecommendSampleFrameCount(
                instance, QX_AUDIOSAMPLERATE_44100, 4096),
            4410u);
  EXPECT_EQ(
      AudioConfig::RecommendSampleFrameCount(QX_AUDIOSAMPLERATE_44100, 4096),
      4410u)
      << "the older form";
  EXPECT_EQ(AudioConfig::RecommendSampleFrameCount(
                instance, static_cast<QX_AudioSampleRate>(22050), 4096),
            0u);
  host_->SetInterfaceOffered(QXB_AUDIOCONFIG_INTERFACE_1_1, false);
  EXPECT_EQ(AudioConfig::RecommendSampleFrameCount(
                instance, QX_AUDIOSAMPLERATE_44100, 4096),
            0u);

  AudioConfig config(instance, QX_AUDIOSAMPLERATE_44100, 4410);
  EXPECT_EQ(config.sample_rate(), QX_AUDIOSAMPLERATE_44100);
  EXPECT_EQ(config.sample_frame_count(), 4410u);
  EXPECT_TRUE(AudioConfig(instance, QX_AUDIOSAMPLERATE_44100, 63).is_null());
  EXPECT_TRUE(AudioConfig(instance, QX_AUDIOSAMPLERATE_44100, 32769).is_null());

  Counter counter;
  host_->SetInterfaceOffered(QXB_AUDIO_INTERFACE, false);
  Audio audio(instance, config, &Counter::Fill, &counter);
  EXPECT_TRUE(audio.is_null());
  EXPECT_FALSE(audio.StartPlayback());
}

// Three callbacks in all: the pump before StartPlayback and the one after StopPlayback never reach
// it. The 7-byte pump keeps 1 frame, so 2 * 256 + 1 = 513 frames and 1026 samples are captured;
// captured[512] opens the second block, value 2.
TEST_F(AudioTest, PumpedStreamRunsOnlyWhenPumped) {
  Start(AudioMode::kPumped);
  Counter counter;
  Audio audio = MakeAudio(&counter, 256);
  std::vector<int16_t> block;
  EXPECT_FALSE(host_->PumpAudioFrames(256, &block)) << "not playing yet";
  ASSERT_TRUE(audio.StartPlayback());
  EXPECT_EQ(host_->playing_audio_streams(), 1);
  ASSERT_TRUE(host_->PumpAudioFrames(256, &block));
  ASSERT_TRUE(host_->PumpAudioFrames(256, &block));
  EXPECT_EQ(counter.calls, 2);
  EXPECT_EQ(block[0], 2);
  // The caller chooses the buffer, whatever its size.
  char odd[7];
  EXPECT_TRUE(host_->PumpAudio(odd, sizeof(odd)));
  EXPECT_EQ(counter.last_bytes, 7u);
  EXPECT_EQ(host_->captured_frames(), 2 * 256 + 1);
  std::vector<int16_t> captured = host_->TakeCapturedAudio();
  ASSERT_EQ(captured.size(), 2u * (2 * 256 + 1));
  EXPECT_EQ(captured[0], 1);
  EXPECT_EQ(captured[2 * 256], 2);
  ASSERT_TRUE(audio.StopPlayback());
  EXPECT_FALSE(host_->PumpAudioFrames(256, &block));
  EXPECT_EQ(counter.calls, 3);
}

// Only the first 5 calls write non-zero values, so of more than 20 blocks just 5 * 64 frames (640
// samples) are kept. The WAV holds a 44-byte header plus 5 * 64 * 4 = 1280 data bytes; le32 reads
// little-endian fields at offsets 4, 24 and 40.
TEST_F(AudioTest, CaptureKeepsTheSoundAndWritesWav) {
  wav_path_ = dir_.path() + "/out.wav";
  Start(AudioMode::kCapture);
  Counter counter;
  counter.blocks = 5;
  Audio audio = MakeAudio(&counter, 64);
  ASSERT_TRUE(audio.StartPlayback());
  EXPECT_TRUE(host_->RunUntil([&] { return counter.calls > 20; }, 5000));
  ASSERT_TRUE(audio.StopPlayback());
  const int calls = counter.calls;
  // A short wait in which a callback that outlived StopPlayback would show up in counter.calls.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(counter.calls, calls) << "no callback after StopPlayback";

  std::vector<int16_t> captured = host_->TakeCapturedAudio();
  ASSERT_EQ(captured.size(), 5u * 64 * 2) << "silent blocks are not kept";
  for (int block = 0; block < 5; ++block) {
    EXPECT_EQ(captured[block * 128], block + 1);
  }
  ASSERT_TRUE(host_->FinishAudioCapture());
  std::ifstream in(wav_path_, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string wav = bytes.str();
  ASSERT_EQ(wav.size(), 44u + 5 * 64 * 4);
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(wav[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(wav[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(wav[at + 2]))
               << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(wav[at + 3])) << 24;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(24), 44100u);
  EXPECT_EQ(wav[22], 2);  // channels
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(40), 5u * 64 * 4);
  EXPECT_EQ(wav[44 + 64 * 4], 2) << "the second block, little-endian";
}

// 441 frames at 44100 Hz is 10 ms per block; the bound elapsed / 10 + 2 leaves room for a block at
// start and one in flight.
TEST_F(AudioTest, RealTimeStreamIsPaced) {
  Start(AudioMode::kRealTime);
  Counter counter;
  Audio audio = MakeAudio(&counter, 441);  // 10 ms per block
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(audio.StartPlayback());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(audio.StopPlayback());
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
  EXPECT_GE(counter.calls, 1);
  EXPECT_LE(counter.calls, elapsed / 10 + 2) << "one block per 10 ms";
  // Silence is kept too: it is what a listener hears.
  EXPECT_EQ(host_->captured_frames(), counter.calls * 441);
}

// Covers both a worker thread and a pumped stream; one call stops the stream, and restarting must
// still work, which in kCapture means joining the thread that ended. The stream is replaced with
// an empty one before the host is destroyed.
TEST_F(AudioTest, StopFromTheCallbackAndRestart) {
  for (AudioMode mode : {AudioMode::kCapture, AudioMode::kPumped}) {
    Start(mode);
    Counter counter;
    Audio audio = MakeAudio(&counter, 64);
    counter.audio = &audio;
    counter.stop_from_callback = true;
    ASSERT_TRUE(audio.StartPlayback());
    std::vector<int16_t> block;
    if (mode == AudioMode::kPumped) host_->PumpAudioFrames(64, &block);
    EXPECT_TRUE(host_->RunUntil(
        [&] { return host_->playing_audio_streams() == 0; }, 5000));
    EXPECT_EQ(counter.calls, 1);
    counter.stop_from_callback = false;
    ASSERT_TRUE(audio.StartPlayback());
    if (mode == AudioMode::kPumped) host_->PumpAudioFrames(64, &block);
    EXPECT_TRUE(host_->RunUntil([&] { return counter.calls >= 2; }, 5000));
    ASSERT_TRUE(audio.StopPlayback());
    audio = Audio();
    host_.reset();
  }
}

}  // namespace
}  // namespace qx
