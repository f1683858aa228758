// The plug-in's audio output on the in-process host, alone and carrying the
// synthesis service's audio from a tone engine.

#include "speech/tavo/brivo_norix/norix_audio_output.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "qx/in_process_host.h"
#include "qx/module.h"
#include "qx/qx_test_util.h"
#include "speech/client/synthesis_service/testing/tone_engine.h"
#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_service.h"

namespace speech_tavo_brivo_norix {
namespace {

using speech_client_synthesis_service::AudioProvider;
using speech_client_synthesis_service::Runnable;
using speech_client_synthesis_service::Threading;
using speech_client_synthesis_service::TtsService;
using speech_client_synthesis_service::Utterance;
using speech_client_synthesis_service::UtteranceSettings;
using speech_client_synthesis_service::tts_testing::ToneEngine;

// Records the frame and channel counts of the last fill and counts its calls. It writes 11 into
// every sample, so a test can tell a buffer it filled from one left as the host gave it.
class CountingProvider : public AudioProvider {
 public:
  bool FillAudioBuffer(short* samples, int frames, int channels) override {
    this->frames = frames;
    this->channels = channels;
    for (int i = 0; i < frames * channels; ++i) samples[i] = 11;
    ++calls;
    return true;
  }
  int frames = 0;
  int channels = 0;
  int calls = 0;
};

class NorixAudioOutputTest : public qx::testing_util::HostTest {
 protected:
  // Starts the in-process host with the given audio mode and recommended frame count. The default
  // of 0 is passed through as it is.
  void Start(qx::AudioMode mode, uint32_t recommended = 0) {
    qx::InProcessHost::Options options;
    options.audio_mode = mode;
    options.recommended_frames = recommended;
    StartHost(options);
  }
};

TEST_F(NorixAudioOutputTest, TakesTheHostsFrameCount) {
  Start(qx::AudioMode::kPumped, 4410);
  NorixAudioOutput output(qx::InstanceHandle(instance_), 4096);
  // Before Init the chunk is the requested 4096 frames, and the total is four chunks: 4 × 4096 =
  // 16384.
  EXPECT_EQ(output.GetChunkSizeInFrames(), 4096);
  EXPECT_EQ(output.GetTotalBufferSizeInFrames(), 16384);
  CountingProvider provider;
  EXPECT_TRUE(output.Init(&provider));
  // Init took the host's 4410 frames, so the total becomes 4 × 4410 = 17640.
  EXPECT_EQ(output.GetChunkSizeInFrames(), 4410);
  EXPECT_EQ(output.GetTotalBufferSizeInFrames(), 17640);
  EXPECT_EQ(output.GetSampleRate(), 44100);
  EXPECT_EQ(output.GetChannelCount(), 2);

  // The older configuration interface answers too.
  host_->SetInterfaceOffered(QXB_AUDIOCONFIG_INTERFACE_1_1, false);
  NorixAudioOutput older(qx::InstanceHandle(instance_), 4096);
  EXPECT_TRUE(older.Init(&provider));
  EXPECT_EQ(older.GetChunkSizeInFrames(), 4410);
  // With no answer at all the requested count stays.
  host_->AddFault({qx::HostCall::kRecommendSampleFrameCount});
  NorixAudioOutput unanswered(qx::InstanceHandle(instance_), 4096);
  EXPECT_TRUE(unanswered.Init(&provider));
  // The recommendation call fails, so Init sees 0 from both interfaces and keeps the requested
  // 4096.
  EXPECT_EQ(unanswered.GetChunkSizeInFrames(), 4096);
}

TEST_F(NorixAudioOutputTest, FillsWholeFramesAndRefusesOddBuffers) {
  Start(qx::AudioMode::kPumped, 4410);
  NorixAudioOutput output(qx::InstanceHandle(instance_), 4096);
  CountingProvider provider;
  ASSERT_TRUE(output.Init(&provider));
  ASSERT_TRUE(output.StartAudio());
  // The buffer is two bytes longer than 4410 stereo 16-bit frames (4410 × 4 = 17640), so the
  // second pump can hand over a size that is not whole frames.
  std::vector<char> buffer(17642, 1);
  // 17640 bytes at 4 bytes per frame reach the provider as 4410 frames of 2 channels.
  ASSERT_TRUE(host_->PumpAudio(buffer.data(), 17640));
  EXPECT_EQ(provider.frames, 4410);
  EXPECT_EQ(provider.channels, 2);

  testing::internal::CaptureStderr();
  std::fill(buffer.begin(), buffer.end(), 1);
  // 17642 is not a multiple of 4. The callback therefore logs, zeroes all 17642 bytes and returns
  // before reaching the provider.
  ASSERT_TRUE(host_->PumpAudio(buffer.data(), 17642));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" E: speech/tavo/brivo_norix/norix_tts_plugin:"),
            std::string::npos);
  EXPECT_NE(err.find("Fatal: got odd buffer size: 17642"), std::string::npos);
  // The count is still the 1 from the first pump.
  EXPECT_EQ(provider.calls, 1) << "the provider is not asked";
  for (char byte : buffer) ASSERT_EQ(byte, 0) << "silence instead";
  EXPECT_TRUE(output.StopAudio());
}

TEST_F(NorixAudioOutputTest, WithoutProviderTheBufferStaysAsGiven) {
  Start(qx::AudioMode::kPumped);
  NorixAudioOutput output(qx::InstanceHandle(instance_), 1024);
  // With a null provider the callback returns without writing, so every sample keeps its 5.
  ASSERT_TRUE(output.Init(nullptr));
  ASSERT_TRUE(output.StartAudio());
  std::vector<short> block(2048, 5);
  // 4096 bytes are 1024 stereo frames, which is the whole 2048-sample block.
  ASSERT_TRUE(host_->PumpAudio(block.data(), 4096));
  for (short sample : block) ASSERT_EQ(sample, 5);
}

TEST_F(NorixAudioOutputTest, RefusedStreamCannotStart) {
  Start(qx::AudioMode::kPumped);
  // Init still returns true here. The host's refusal shows only as StartAudio and StopAudio
  // returning false.
  host_->SetInterfaceOffered(QXB_AUDIO_INTERFACE, false);
  NorixAudioOutput output(qx::InstanceHandle(instance_), 1024);
  CountingProvider provider;
  EXPECT_TRUE(output.Init(&provider));
  EXPECT_FALSE(output.StartAudio());
  EXPECT_FALSE(output.StopAudio());
}

// The completion of a spoken utterance: sends "end:<id>" to the page, from
// the main thread, as the plug-in does.
class PostEnd : public Runnable {
 public:
  PostEnd(qx::Instance* instance, int id) : instance_(instance), id_(id) {}
  // The message is not posted from the calling thread. It is handed to CallOnMainThread, and the
  // speaking tests check this through posts_off_main_thread.
  void Run() override {
    Pending* pending = new Pending{instance_, "end:" + std::to_string(id_)};
    qx::Module::Get()->core()->CallOnMainThread(
        0, qx::CompletionCallback(&Send, pending), 0);
  }

 private:
  struct Pending {
    qx::Instance* instance;
    std::string text;
  };
  static void Send(void* user_data, int32_t) {
    // Takes back ownership of the Pending made in Run, so it is freed once the message is posted.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(user_data));
    pending->instance->PostMessage(qx::Var(pending->text));
  }

  qx::Instance* instance_;
  int id_;
};

class SpeakingTest : public NorixAudioOutputTest {
 protected:
  // Builds a host, a tone engine at engine_rate and an output asking for 4096 frames, then speaks
  // one utterance. The utterance text carries the frame count the tests expect to hear, and its
  // completion posts "end:<id>".
  void Speak(qx::AudioMode mode, int engine_rate, int frames, int id) {
    Start(mode);
    engine_.reset(new ToneEngine(engine_rate));
    output_.reset(new NorixAudioOutput(qx::InstanceHandle(instance_), 4096));
    service_.reset(new TtsService(engine_.get(), output_.get(), &threading_));
    ASSERT_TRUE(service_->StartService());
    std::unique_ptr<Utterance> utterance(new Utterance);
    utterance->text = std::to_string(frames);
    utterance->settings.reset(new UtteranceSettings);
    utterance->settings->completion.reset(
        new PostEnd(host_->GetInstance(instance_), id));
    ASSERT_TRUE(service_->Speak(std::move(utterance)));
  }

  // Pumps blocks until the end was posted; the blocks that are not silence.
  std::vector<int16_t> PumpUntilEnd() {
    std::vector<int16_t> sound;
    // Each poll pumps one 4096-frame block and keeps it only if some sample is nonzero. Polling
    // stops once the page has a message, or fails at the 10000 limit.
    EXPECT_TRUE(host_->RunUntil(
        [&] {
          std::vector<int16_t> block;
          if (host_->PumpAudioFrames(4096, &block)) {
            bool silent = true;
            for (int16_t sample : block) silent = silent && sample == 0;
            if (!silent) sound.insert(sound.end(), block.begin(), block.end());
          }
          // Peeks rather than takes, so PageMessages can still read the message afterwards.
          return !host_->PeekMessagesToPage().empty();
        },
        10000));
    return sound;
  }

  // The texts the page got.
  std::vector<std::string> PageMessages() {
    std::vector<std::string> texts;
    for (const auto& message : host_->TakeMessagesToPage()) {
      texts.push_back(message.message.AsString());
    }
    return texts;
  }

  // The service stops and goes before the output it feeds. The output's destructor stops its
  // stream, so it runs before HostTest::TearDown removes the host.
  void TearDown() override {
    if (service_ != nullptr) service_->StopService();
    service_.reset();
    output_.reset();
    HostTest::TearDown();
  }

  Threading threading_;
  std::unique_ptr<ToneEngine> engine_;
  std::unique_ptr<NorixAudioOutput> output_;
  std::unique_ptr<TtsService> service_;
};

// The tone's frequency from the rising zero crossings of the left channel.
double Frequency(const std::vector<int16_t>& stereo, int rate) {
  // Works on the left channel (even indexes) and interpolates each rising crossing between two
  // frames. For example, crossings at frames 0.5 and 100.5 at 44100 give (2 − 1) × 44100 / 100 =
  // 441 Hz.
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (size_t i = 0; i + 3 < stereo.size(); i += 2) {
    if (stereo[i] < 0 && stereo[i + 2] >= 0) {
      double at =
          i / 2 + static_cast<double>(-stereo[i]) / (stereo[i + 2] - stereo[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  // With fewer than two crossings there is no whole period to measure, so the function returns 0.
  return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

TEST_F(SpeakingTest, VoiceAt22050ComesOutAt44100Stereo) {
  Speak(qx::AudioMode::kPumped, 22050, 22050, 7);
  std::vector<int16_t> sound = PumpUntilEnd();
  EXPECT_EQ(PageMessages(), std::vector<std::string>{"end:7"});
  EXPECT_EQ(host_->posts_off_main_thread(), 0);
  // The engine's single channel must appear identically on left and right.
  for (size_t i = 0; i < sound.size(); i += 2) {
    ASSERT_EQ(sound[i], sound[i + 1]) << "both channels equal, frame " << i / 2;
  }
  size_t end = sound.size();
  while (end > 0 && sound[end - 1] == 0) --end;
  EXPECT_NEAR(end / 2.0, 44100, 8) << "one second at the output's rate";
  EXPECT_NEAR(Frequency(sound, 44100), 440, 1);
}

TEST_F(SpeakingTest, VoiceAt44100IsBitExact) {
  Speak(qx::AudioMode::kPumped, 44100, 10000, 8);
  std::vector<int16_t> sound = PumpUntilEnd();
  EXPECT_EQ(PageMessages(), std::vector<std::string>{"end:8"});
  // At equal rates each of the 10000 output frames must equal the engine's own tone sample on both
  // channels.
  ASSERT_GE(sound.size(), 2u * 10000);
  for (int n = 0; n < 10000; ++n) {
    ASSERT_EQ(sound[2 * n], engine_->ToneSample(n)) << n;
    ASSERT_EQ(sound[2 * n + 1], engine_->ToneSample(n)) << n;
  }
  // Everything past the tone, up to the end of the last block, is silence.
  for (size_t i = 2 * 10000; i < sound.size(); ++i) ASSERT_EQ(sound[i], 0);
}

TEST_F(SpeakingTest, CaptureTakesTheAudioAsFastAsItComes) {
  // In capture mode nothing is pumped. The test waits first for the end message and then for the
  // host to hold all 30000 captured frames.
  Speak(qx::AudioMode::kCapture, 44100, 30000, 9);
  ASSERT_TRUE(host_->RunUntil(
      [&] { return !host_->PeekMessagesToPage().empty(); }, 10000));
  EXPECT_EQ(PageMessages(), std::vector<std::string>{"end:9"});
  // The completion runs inside the callback that hands over the last
  // samples; the host keeps them once the callback has returned.
  ASSERT_TRUE(
      host_->RunUntil([&] { return host_->captured_frames() >= 30000; }, 5000));
  std::vector<int16_t> sound = host_->TakeCapturedAudio();
  ASSERT_GE(sound.size(), 2u * 30000);
  for (int n = 0; n < 30000; ++n) {
    ASSERT_EQ(sound[2 * n], engine_->ToneSample(n)) << n;
  }
}

}  // namespace
}  // namespace speech_tavo_brivo_norix
