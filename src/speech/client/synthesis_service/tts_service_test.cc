/*
 * Tests TtsService end to end against ToneEngine and a fake audio output whose audio thread is the
 * test itself. Pull calls FillAudioBuffer, so a test decides when ring audio plays, and it can
 * leave the ring full to hold the worker in Receive. Each utterance carries a Completion that logs
 * its tag when run and when destroyed. The tests check when each completion runs relative to
 * pulled blocks, stops, channel closes and restarts. By their checks, a text of the form N or N:V
 * is expected to make the engine produce N frames, of value V where given.
 */
#include "speech/client/synthesis_service/tts_service.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "speech/client/synthesis_service/testing/tone_engine.h"

namespace speech_client_synthesis_service {
namespace {

using tts_testing::ToneEngine;

// An audio output whose "audio thread" is the test: it calls
// FillAudioBuffer itself through Pull.
class FakeAudioOutput : public AudioOutput {
 public:
  // Keeps the provider so that Pull can call it back; init_result lets a test make the output
  // refuse to start.
  bool Init(AudioProvider* provider) override {
    provider_ = provider;
    ++init_calls;
    return init_result;
  }
  bool StartAudio() override {
    playing = true;
    return true;
  }
  bool StopAudio() override {
    playing = false;
    return true;
  }
  int GetSampleRate() const override { return 44100; }
  int GetChannelCount() const override { return 2; }
  int GetChunkSizeInFrames() const override { return chunk; }
  // Four chunks: with the default chunk the ring holds 16384 frames, and a worker that is never
  // pulled from waits in Receive once the ring is full.
  int GetTotalBufferSizeInFrames() const override { return 4 * chunk; }

  // One block from the provider.
  std::vector<short> Pull() {
    // Prefilled with 7 so that any sample FillAudioBuffer left untouched would show. Two channels
    // match the ring the service builds from GetChannelCount.
    std::vector<short> block(chunk * 2, 7);
    provider_->FillAudioBuffer(block.data(), chunk, 2);
    return block;
  }

  AudioProvider* provider_ = nullptr;
  std::atomic<bool> playing{false};
  bool init_result = true;
  int init_calls = 0;
  int chunk = 4096;
};

// Records its runs (with the tag) and its destruction.
struct CompletionLog {
  // Completions run on the worker thread, inside a stop on the test thread and inside Pull, so the
  // lists are written under this mutex.
  std::mutex mutex;
  std::vector<int> runs;
  std::vector<int> destroyed;
  // Blocks pulled so far when each completion ran.
  std::vector<int> at_block;
  // Points at the fixture's block counter once a test sets it; until then at_block records -1.
  std::atomic<int>* blocks = nullptr;

  std::vector<int> Runs() {
    std::lock_guard<std::mutex> lock(mutex);
    return runs;
  }
};

class Completion : public Runnable {
 public:
  Completion(CompletionLog* log, int tag) : log_(log), tag_(tag) {}
  ~Completion() override {
    std::lock_guard<std::mutex> lock(log_->mutex);
    log_->destroyed.push_back(tag_);
  }
  void Run() override {
    std::lock_guard<std::mutex> lock(log_->mutex);
    log_->runs.push_back(tag_);
    log_->at_block.push_back(log_->blocks != nullptr ? log_->blocks->load()
                                                     : -1);
  }

 private:
  CompletionLog* log_;
  int tag_;
};

// Polls done every millisecond until it holds (true) or the deadline passes (false). done is
// called at least once, even with a zero timeout.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Listener : public TtsTimepointListener {
 public:
  void ExpectTimepoint(float, int) override {}
};

class TtsServiceTest : public testing::Test {
 protected:
  // The default rate equals the fake output's 44100 Hz, so no resampler is used. threading_,
  // engine_ and output_ are declared before service_, so they are built before it.
  explicit TtsServiceTest(int engine_rate = 44100)
      : engine_(engine_rate), service_(&engine_, &output_, &threading_) {}

  // The defaults of -1 lie outside [0, 1], so the request refuses them and keeps kNotSet, which is
  // also -1.
  std::unique_ptr<Utterance> MakeUtterance(const std::string& text, int tag,
                                           float rate = -1, float pitch = -1,
                                           float volume = -1) {
    std::unique_ptr<Utterance> utterance(new Utterance);
    utterance->text = text;
    utterance->settings.reset(new UtteranceSettings);
    utterance->settings->completion.reset(new Completion(&log_, tag));
    utterance->settings->rate = rate;
    utterance->settings->pitch = pitch;
    utterance->settings->volume = volume;
    return utterance;
  }

  // Pulls blocks until the completions with the given count have run,
  // keeping the left channel of every block that is not silence.
  std::vector<short> PullUntil(
      size_t completions, std::vector<std::vector<short>>* blocks = nullptr) {
    std::vector<short> left;
    // Each poll pulls one block, acting as the audio thread. Blocks pulled before any audio
    // arrives are all zero and are skipped, but a block holding some audio is kept whole, padding
    // included.
    EXPECT_TRUE(WaitFor([&] {
      std::vector<short> block = output_.Pull();
      ++pulled_;
      bool silent = true;
      for (size_t i = 0; i < block.size(); i += 2) {
        // Receive copies a mono chunk to both channels, so left and right must match.
        EXPECT_EQ(block[i], block[i + 1]) << "both channels equal";
        if (block[i] != 0) silent = false;
      }
      if (!silent) {
        for (size_t i = 0; i < block.size(); i += 2) left.push_back(block[i]);
      }
      if (blocks != nullptr) blocks->push_back(block);
      return log_.Runs().size() >= completions;
    }));
    return left;
  }

  Threading threading_;
  ToneEngine engine_;
  FakeAudioOutput output_;
  TtsService service_;
  CompletionLog log_;
  std::atomic<int> pulled_{0};
};

TEST_F(TtsServiceTest, BeforeStartNothingHappens) {
  EXPECT_EQ(service_.Status(), ServiceStatus::kStopped);
  service_.Stop();
  service_.CloseAudioChannel();
  service_.StopService();
  // The service is not running, so Speak refuses and the utterance is destroyed with its
  // completion, which never runs.
  EXPECT_FALSE(service_.Speak(MakeUtterance("100", 1)));
  EXPECT_TRUE(log_.runs.empty());
  EXPECT_EQ(log_.destroyed, std::vector<int>{1}) << "dropped, not run";
  EXPECT_EQ(engine_.synthesize_calls, 0);
}

TEST_F(TtsServiceTest, StartFailuresAndRetry) {
  output_.init_result = false;
  // The output's Init fails first, so the engine is never initialised.
  EXPECT_FALSE(service_.StartService());
  EXPECT_EQ(engine_.init_calls, 0);
  output_.init_result = true;
  engine_.init_result = kTtsFailure;
  EXPECT_FALSE(service_.StartService());
  // running_ is set only after the engine has initialised, so this failed start leaves the service
  // stopped.
  EXPECT_EQ(service_.Status(), ServiceStatus::kStopped);
  engine_.init_result = kTtsSuccess;
  EXPECT_TRUE(service_.StartService());
  EXPECT_TRUE(output_.playing);
  EXPECT_EQ(service_.Status(), ServiceStatus::kIdle);
  EXPECT_TRUE(service_.StartService()) << "running already";
  // Two: the failed start and the successful one; the third call returned before reaching Init.
  EXPECT_EQ(engine_.init_calls, 2);
  service_.StopService();
  EXPECT_FALSE(output_.playing);
  EXPECT_EQ(service_.Status(), ServiceStatus::kStopped);
}

TEST_F(TtsServiceTest, SameRateIsBitExact) {
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("10000", 1)));
  // 10000 frames come out in 4096-frame blocks as 4096, 4096 and 1808 frames, the third padded
  // with 2288 zeros, making 3 × 4096 left samples. The completion's marker expires in the third
  // block, which ends PullUntil.
  std::vector<short> left = PullUntil(1);
  service_.StopService();
  // Two whole blocks and the drained rest of the last, padded with silence.
  ASSERT_EQ(left.size(), 3u * 4096);
  for (int n = 0; n < 10000; ++n) {
    ASSERT_EQ(left[n], engine_.ToneSample(n)) << n;
  }
  for (size_t n = 10000; n < left.size(); ++n) ASSERT_EQ(left[n], 0);
  EXPECT_EQ(log_.Runs(), std::vector<int>{1});
}

TEST_F(TtsServiceTest, CompletionRunsWithTheLastSampleOfItsUtterance) {
  ASSERT_TRUE(service_.StartService());
  // The completion runs inside Pull, before ++pulled_, so at_block holds the index of the block
  // during which it ran.
  log_.blocks = &pulled_;
  // The last length is zero, so that utterance has no samples and its marker follows the one
  // before it; only its run order is checked.
  const int lengths[] = {5000, 3000, 9000, 0};
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(service_.Speak(MakeUtterance(
        std::to_string(lengths[k]) + ":" + std::to_string(101 + k), k)));
  }
  std::vector<std::vector<short>> blocks;
  PullUntil(4, &blocks);
  service_.StopService();
  EXPECT_EQ(log_.Runs(), (std::vector<int>{0, 1, 2, 3}));
  for (int k = 0; k < 3; ++k) {
    // The last block that holds a sample of utterance k is the block during
    // which its completion ran.
    int last = -1;
    int frames = 0;
    // For example, if all 17000 frames reach the ring before the first pull, utterance 0 (frames
    // 0–4999) and utterance 1 (5000–7999) end in block 1, and utterance 2 (8000–16999) ends in
    // block 4.
    for (size_t b = 0; b < blocks.size(); ++b) {
      for (size_t i = 0; i < blocks[b].size(); i += 2) {
        if (blocks[b][i] == 101 + k) {
          last = static_cast<int>(b);
          ++frames;
        }
      }
    }
    EXPECT_EQ(frames, lengths[k]) << k;
    EXPECT_EQ(log_.at_block[k], last) << k;
  }
  EXPECT_EQ(log_.destroyed.size(), 4u);
}

TEST_F(TtsServiceTest, StopEndsTheSynthesisPromptly) {
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100000000", 1)));
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 2)));
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 3)));
  // The ring holds four chunks; the worker waits with the fifth.
  ASSERT_TRUE(WaitFor([&] { return engine_.chunks_delivered >= 5; }));
  EXPECT_EQ(service_.Status(), ServiceStatus::kBusy);
  // Stop clears the queue, destroying utterances 2 and 3 unrun, empties the ring and sets the
  // cancel flag. Its Signal wakes the worker waiting for room, and Receive then returns
  // kTtsReceiverStop.
  service_.Stop();
  EXPECT_TRUE(WaitFor([&] { return engine_.synthesize_returns == 1; }, 2000));
  EXPECT_TRUE(WaitFor([&] { return log_.Runs().size() == 1; }, 2000));
  // A cancelled utterance gets the engine's Stop and has its completion run by the worker instead
  // of by a ring marker.
  EXPECT_EQ(engine_.stop_calls, 1);
  // busy_ is cleared before the completion runs, so once it has run the status is already idle.
  EXPECT_EQ(service_.Status(), ServiceStatus::kIdle);
  EXPECT_EQ(log_.Runs(), std::vector<int>{1});
  // The queued ones were dropped without running.
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> lock(log_.mutex);
    // Three: the two dropped utterances, plus utterance 1's completion once the worker let go of
    // it.
    return log_.destroyed.size() == 3u;
  }));
  std::vector<short> block = output_.Pull();
  for (short sample : block) ASSERT_EQ(sample, 0) << "the ring was emptied";
  EXPECT_EQ(engine_.synthesize_calls, 1);
  service_.StopService();
  EXPECT_EQ(log_.Runs(), std::vector<int>{1});
}

// Milliseconds `action` takes.
int64_t MillisecondsOf(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start)
      .count();
}

// A stop reaches a front end that sends no audio for a long while: the
// request ends within the bound (generous: a poll takes a millisecond), its
// completion runs, and the stop is no failure.
TEST_F(TtsServiceTest, StopEndsTheFrontEndPromptly) {
  engine_.front_end_ms = 60000;
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 1)));
  ASSERT_TRUE(WaitFor([&] { return engine_.in_front_end.load(); }));
  const int64_t ms = MillisecondsOf([&] {
    // Stop sets cancel_, which reaches the engine through the request's cancellation flag. A
    // failed result that may follow is not reported, because cancel_ is set.
    service_.Stop();
    ASSERT_TRUE(WaitFor([&] { return log_.Runs().size() == 1; }, 5000));
  });
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(service_.Status(), ServiceStatus::kIdle);
  EXPECT_EQ(engine_.chunks_delivered, 0);
  // The next utterance is spoken as usual.
  engine_.front_end_ms = 0;
  ASSERT_TRUE(service_.Speak(MakeUtterance("100:4", 2)));
  PullUntil(2);
  EXPECT_EQ(log_.Runs(), (std::vector<int>{1, 2}));
  service_.StopService();
}

// Status tells the truth: busy until the worker has let go of a stopped
// utterance.
TEST_F(TtsServiceTest, StatusIsBusyUntilTheWorkerHasStopped) {
  engine_.front_end_ms = 60000;
  // The test expects the engine to keep its call from returning while this is set, so the worker
  // stays on the cancelled utterance.
  engine_.hold_after_cancel = true;
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 1)));
  ASSERT_TRUE(WaitFor([&] { return engine_.in_front_end.load(); }));
  service_.Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // busy_ stays true until Synthesize has returned to ProcessUtterance, and the completion runs
  // only after that.
  EXPECT_EQ(service_.Status(), ServiceStatus::kBusy);
  EXPECT_TRUE(log_.Runs().empty());
  engine_.hold_after_cancel = false;
  ASSERT_TRUE(
      WaitFor([&] { return service_.Status() == ServiceStatus::kIdle; }));
  EXPECT_TRUE(WaitFor([&] { return log_.Runs().size() == 1; }));
  service_.StopService();
}

// StopService returns without waiting for a busy worker; the worker ends on
// its own, and a new start waits for it.
TEST_F(TtsServiceTest, StopServiceDoesNotWaitForTheFrontEnd) {
  engine_.front_end_ms = 60000;
  engine_.hold_after_cancel = true;
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 1)));
  ASSERT_TRUE(WaitFor([&] { return engine_.in_front_end.load(); }));
  // StopService only clears the flags and signals; it does not join the worker.
  EXPECT_LT(MillisecondsOf([&] { service_.StopService(); }), 1000);
  EXPECT_EQ(service_.Status(), ServiceStatus::kStopped);
  // running_ is already false, so this utterance is destroyed unrun.
  EXPECT_FALSE(service_.Speak(MakeUtterance("100", 2)));
  engine_.hold_after_cancel = false;
  EXPECT_TRUE(WaitFor([&] { return log_.Runs().size() == 1; }));
  engine_.front_end_ms = 0;
  // StartService first joins the worker that ended after the stop, then initialises the output and
  // the engine again.
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100:9", 3)));
  PullUntil(2);
  EXPECT_EQ(log_.Runs(), (std::vector<int>{1, 3}));
  service_.StopService();
}

// Closing the channel while an utterance waits for room in the ring ends
// that utterance (it could not be heard); the next one plays.
TEST_F(TtsServiceTest, ClosingTheChannelEndsTheUtteranceInHand) {
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100000000", 1)));
  ASSERT_TRUE(WaitFor([&] { return engine_.chunks_delivered >= 5; }));
  // The queue is empty, so the close goes ahead: playback stops, the ring is emptied and the
  // utterance waiting in Receive is cancelled.
  service_.CloseAudioChannel();
  EXPECT_FALSE(output_.playing);
  EXPECT_TRUE(WaitFor([&] { return log_.Runs().size() == 1; }, 2000));
  EXPECT_TRUE(
      WaitFor([&] { return service_.Status() == ServiceStatus::kIdle; }));
  ASSERT_TRUE(service_.Speak(MakeUtterance("100:9", 2)));
  EXPECT_TRUE(output_.playing);
  PullUntil(2);
  EXPECT_EQ(log_.Runs(), (std::vector<int>{1, 2}));
  // Synthesised but not yet played: the end comes at the close too.
  ASSERT_TRUE(service_.Speak(MakeUtterance("100:9", 3)));
  ASSERT_TRUE(
      WaitFor([&] { return service_.Status() == ServiceStatus::kIdle; }));
  service_.CloseAudioChannel();
  // Utterance 3 sat wholly in the ring with its marker. Emptying the ring expires the marker, so
  // the completion runs inside CloseAudioChannel on this thread and no wait is needed.
  EXPECT_EQ(log_.Runs(), (std::vector<int>{1, 2, 3}));
  service_.StopService();
}

// The text reaches the engine whole (a zero byte is a character like any
// other), with the page's lower-case copy.
TEST_F(TtsServiceTest, TheWholeTextReachesTheEngine) {
  ASSERT_TRUE(service_.StartService());
  // The count of 10 covers the nine written characters and the literal's closing zero byte, so the
  // text holds two zero bytes.
  const std::string text("100 A\0B C", 10);
  std::unique_ptr<Utterance> utterance = MakeUtterance(text, 1);
  utterance->lowercase_text = std::string("100 a\0b c", 10);
  utterance->has_lowercase_text = true;
  ASSERT_TRUE(service_.Speak(std::move(utterance)));
  PullUntil(1);
  std::vector<ToneEngine::Recorded> requests = engine_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].text, text);
  EXPECT_EQ(requests[0].lowercase_text, std::string("100 a\0b c", 10));
  service_.StopService();
}

TEST_F(TtsServiceTest, MarkersBeforeAStopDoNotCountLaterAudio) {
  ASSERT_TRUE(service_.StartService());
  // 10000 frames fit in the 16384-frame ring, so the worker writes them all and adds the marker;
  // nothing is pulled, so the completion waits.
  ASSERT_TRUE(service_.Speak(MakeUtterance("10000:5", 1)));
  ASSERT_TRUE(
      WaitFor([&] { return service_.Status() == ServiceStatus::kIdle; }));
  // Its audio waits in the ring; the stop drops it and runs the completion.
  EXPECT_TRUE(log_.Runs().empty());
  service_.Stop();
  // Stop empties the ring, and the expired marker runs on this thread before Stop returns.
  EXPECT_EQ(log_.Runs(), std::vector<int>{1});
  ASSERT_TRUE(service_.Speak(MakeUtterance("9000:6", 2)));
  std::vector<short> left = PullUntil(2);
  EXPECT_EQ(log_.Runs(), (std::vector<int>{1, 2}));
  // Exactly 9000 sixes and no fives: the audio dropped with the first utterance never plays, and
  // its marker counts none of the second utterance's frames.
  int sixes = 0;
  for (short sample : left) {
    EXPECT_NE(sample, 5);
    if (sample == 6) ++sixes;
  }
  EXPECT_EQ(sixes, 9000);
  service_.StopService();
}

TEST_F(TtsServiceTest, StopServiceDuringSynthesisAndRestart) {
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100000000", 1)));
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 2)));
  ASSERT_TRUE(WaitFor([&] { return engine_.chunks_delivered >= 5; }));
  // The worker is waiting in Receive on the full ring. StopService clears running_, which ends
  // that wait, and drops utterance 2 from the queue.
  service_.StopService();
  EXPECT_EQ(service_.Status(), ServiceStatus::kStopped);
  // The worker runs the completion as it lets go.
  EXPECT_TRUE(WaitFor([&] { return log_.Runs().size() == 1; }));
  EXPECT_EQ(log_.Runs(), std::vector<int>{1});
  EXPECT_FALSE(service_.Speak(MakeUtterance("100", 3)));

  // The ring kept from the first start has the same size and channel count, so it is cleared and
  // reused rather than rebuilt.
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("100:9", 4)));
  PullUntil(2);
  EXPECT_EQ(log_.Runs(), (std::vector<int>{1, 4}));
  service_.StopService();
}

TEST_F(TtsServiceTest, SettingsOutsideTheUnitRangeAreNotPassedOn) {
  Listener listener;
  service_.set_timepoint_listener(&listener);
  ASSERT_TRUE(service_.StartService());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN and 2.0 are refused, leaving rate and pitch at -1, while 0.25 is kept.
  std::unique_ptr<Utterance> utterance =
      MakeUtterance("10", 1, nan, 2.0f, 0.25f);
  utterance->voice_index = 7;  // the engine has one voice
  ASSERT_TRUE(service_.Speak(std::move(utterance)));
  // An utterance's own listener takes the place of the service's.
  Listener own;
  utterance = MakeUtterance("10", 2, 0.0f, 1.0f, -0.5f);
  utterance->settings->timepoint_listener = &own;
  ASSERT_TRUE(service_.Speak(std::move(utterance)));
  PullUntil(2);
  std::vector<ToneEngine::Recorded> requests = engine_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].rate, -1);
  EXPECT_EQ(requests[0].pitch, -1);
  EXPECT_EQ(requests[0].volume, 0.25f);
  EXPECT_EQ(requests[0].voice_index, 0);
  // This utterance has no listener of its own, so the service's listener is used.
  EXPECT_EQ(requests[0].listener, &listener);
  EXPECT_EQ(requests[1].rate, 0.0f);
  EXPECT_EQ(requests[1].pitch, 1.0f);
  EXPECT_EQ(requests[1].volume, -1);
  EXPECT_EQ(requests[1].listener, &own);
  service_.StopService();
}

TEST_F(TtsServiceTest, AudioChannelClosesOnlyWhenNothingIsQueued) {
  ASSERT_TRUE(service_.StartService());
  service_.CloseAudioChannel();
  EXPECT_FALSE(output_.playing);
  ASSERT_TRUE(service_.Speak(MakeUtterance("100", 1)));
  EXPECT_TRUE(output_.playing) << "speak starts playback again";
  PullUntil(1);
  service_.StopService();
}

TEST_F(TtsServiceTest, HostBuffersOfOtherShapesGetSilence) {
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("10000:3", 1)));
  ASSERT_TRUE(
      WaitFor([&] { return service_.Status() == ServiceStatus::kIdle; }));
  std::vector<short> mono(4096, 9);
  // One channel against the two-channel ring: the buffer is filled with silence and nothing is
  // read.
  EXPECT_TRUE(service_.FillAudioBuffer(mono.data(), 4096, 1));
  for (short sample : mono) ASSERT_EQ(sample, 0);
  // A null buffer or a negative frame count returns true without touching the buffer or the ring.
  EXPECT_TRUE(service_.FillAudioBuffer(nullptr, 4096, 2));
  EXPECT_TRUE(service_.FillAudioBuffer(mono.data(), -5, 2));
  EXPECT_TRUE(log_.Runs().empty()) << "no audio was taken";
  PullUntil(1);
  service_.StopService();
}

class ResamplingServiceTest : public TtsServiceTest {
 protected:
  // A 22050 Hz voice against the 44100 Hz output, so ProcessUtterance routes the engine's audio
  // through a Resampler.
  ResamplingServiceTest() : TtsServiceTest(22050) {}
};

TEST_F(ResamplingServiceTest, VoiceRateIsConvertedToTheOutputRate) {
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.Speak(MakeUtterance("22050", 1)));
  std::vector<short> left = PullUntil(1);
  service_.StopService();
  int last = static_cast<int>(left.size()) - 1;
  while (last > 0 && left[last] == 0) --last;
  // 22050 frames at 22050 Hz make one second, which is 44100 frames at the output rate. The last
  // non-zero left sample must fall within 8 frames of that.
  EXPECT_NEAR(last + 1, 44100, 8);
}

}  // namespace
}  // namespace speech_client_synthesis_service
