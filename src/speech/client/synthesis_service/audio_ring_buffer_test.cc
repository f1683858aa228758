/*
 * Tests the ring with a fixture of 4 × 4096 frames of 2 channels, whose samples count up so that
 * order can be checked after reads. Take runs the markers that expire in each read at once,
 * logging their names, so the tests check when and in what order utterances finish. The last test
 * checks the saturating earcon mix.
 */
#include "speech/client/synthesis_service/audio_ring_buffer.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "speech/client/synthesis_service/earcon_manager.h"

namespace speech_client_synthesis_service {
namespace {

class Record : public Runnable {
 public:
  Record(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  void Run() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class AudioRingBufferTest : public testing::Test {
 protected:
  AudioRingBufferTest() : ring_(&threading_, 4 * 4096, 2) {}

  // Writes `frames` frames whose samples count up from `*next`.
  void Fill(int frames, int* next) {
    // Values wrap at the short limits, and the test compares them through the same cast.
    std::vector<short> samples(frames * 2);
    for (short& sample : samples) sample = static_cast<short>((*next)++);
    ring_.Write(samples.data(), frames);
  }
  int Take(int frames, std::vector<short>* out = nullptr) {
    // Filled with -1 so untouched samples stand out; only the taken frames are copied into *out.
    std::vector<short> buffer(frames * 2, -1);
    ExpiredMarkers expired;
    int taken = ring_.Read(buffer.data(), frames, &expired);
    expired.RunAll();
    if (out != nullptr) out->assign(buffer.begin(), buffer.begin() + taken * 2);
    return taken;
  }
  std::unique_ptr<Runnable> Marker(const std::string& name) {
    return std::unique_ptr<Runnable>(new Record(&log_, name));
  }

  Threading threading_;
  AudioRingBuffer ring_;
  std::vector<std::string> log_;
};

TEST_F(AudioRingBufferTest, WholeBlocksOnly) {
  int next = 0;
  Fill(5000, &next);
  EXPECT_EQ(ring_.FramesBuffered(), 5000);
  EXPECT_EQ(ring_.FramesFree(), 4 * 4096 - 5000);
  EXPECT_EQ(Take(4096), 4096);
  EXPECT_EQ(ring_.FramesBuffered(), 5000 - 4096);
  EXPECT_EQ(Take(4096), 0) << "a partly filled ring is not read";
  EXPECT_EQ(ring_.FramesBuffered(), 5000 - 4096);
}

TEST_F(AudioRingBufferTest, KeepsOrderAcrossTheWrap) {
  int written = 0;
  int expected = 0;
  for (int round = 0; round < 20; ++round) {
    // Sizes of 3000 to 4843 frames move the wrap point each round. Fewer than 4096 frames stay
    // behind, so no Write is cut short.
    Fill(3000 + 97 * round, &written);
    std::vector<short> out;
    while (Take(4096, &out) == 4096) {
      for (short sample : out) {
        ASSERT_EQ(sample, static_cast<short>(expected++)) << round;
      }
    }
  }
  Fill(4 * 4096 - ring_.FramesBuffered(), &written);
  EXPECT_EQ(ring_.FramesFree(), 0);
  EXPECT_EQ(ring_.FramesBuffered(), 4 * 4096);
}

TEST_F(AudioRingBufferTest, MarkersCountFrames) {
  int next = 0;
  Fill(8192, &next);
  ring_.AddMarker(Marker("a"));
  // The marker was set at 8192 frames, so it needs two full blocks.
  EXPECT_EQ(Take(4096), 4096);
  EXPECT_TRUE(log_.empty()) << "half the utterance is still buffered";
  EXPECT_EQ(Take(4096), 4096);
  EXPECT_EQ(log_, std::vector<std::string>{"a"});
}

TEST_F(AudioRingBufferTest, MarkerOfAnEmptyRingExpiresOnTheNextRead) {
  ring_.AddMarker(Marker("empty"));
  // The marker starts with 0 frames left and expires even though the read takes nothing.
  EXPECT_EQ(Take(4096), 0);
  EXPECT_EQ(log_, std::vector<std::string>{"empty"});
}

TEST_F(AudioRingBufferTest, MarkersExpiringTogetherRunInUtteranceOrder) {
  int next = 0;
  Fill(1000, &next);
  ring_.AddMarker(Marker("older"));
  ring_.AddMarker(Marker("newer"));
  Fill(5000, &next);
  ring_.AddMarker(Marker("later"));
  EXPECT_EQ(ring_.marker_count(), 3);
  // Both earlier markers stand at 1000 frames and expire; later, at 6000, is left with 1904.
  // RunAll runs older before newer.
  EXPECT_EQ(Take(4096), 4096);
  EXPECT_EQ(log_, (std::vector<std::string>{"older", "newer"}));
  EXPECT_EQ(ring_.marker_count(), 1);
}

TEST_F(AudioRingBufferTest, TheEndOfAnUtteranceDrains) {
  int next = 0;
  Fill(5000, &next);
  EXPECT_EQ(Take(4096), 4096);
  ring_.AddMarker(Marker("end"));
  EXPECT_TRUE(ring_.draining());
  std::vector<short> out;
  // Draining lets the 904 remaining frames through, and the last sample read is the last one
  // written.
  EXPECT_EQ(Take(4096, &out), 5000 - 4096);
  EXPECT_EQ(out.back(), static_cast<short>(next - 1));
  EXPECT_EQ(log_, std::vector<std::string>{"end"});
  EXPECT_EQ(ring_.FramesBuffered(), 0);
  // The next utterance's audio ends the draining.
  Fill(100, &next);
  EXPECT_FALSE(ring_.draining());
  EXPECT_EQ(Take(4096), 0);
}

TEST_F(AudioRingBufferTest, AFullRingServesALargerBlock) {
  int next = 0;
  Fill(4 * 4096, &next);
  // Only a full ring may hand over fewer frames than asked: 16384 of 20480.
  EXPECT_EQ(Take(5 * 4096), 4 * 4096);
}

TEST_F(AudioRingBufferTest, ClearHandsOverEveryMarker) {
  int next = 0;
  Fill(3000, &next);
  ring_.AddMarker(Marker("a"));
  Fill(3000, &next);
  ring_.AddMarker(Marker("b"));
  ExpiredMarkers expired;
  ring_.Clear(&expired);
  EXPECT_EQ(ring_.FramesBuffered(), 0);
  EXPECT_EQ(ring_.marker_count(), 0);
  EXPECT_FALSE(ring_.draining());
  expired.RunAll();
  // The markers are handed over oldest first, though none of their audio played.
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  Fill(4096, &next);
  EXPECT_EQ(Take(4096), 4096);
  EXPECT_EQ(log_.size(), 2u) << "nothing counts against later audio";
}

TEST(EarconManagerTest, MixesWithSaturation) {
  EarconManager manager(44100, 2);
  Earcon earcon;
  earcon.length = 3;
  earcon.samples.reset(new short[6]{30000, -30000, 1, 2, 3, 4});
  earcon.playing = true;
  manager.earcons.push_back(std::move(earcon));
  short buffer[4] = {10000, -10000, 5, 5};
  manager.Mix(buffer, 2, 2);
  // 10000 + 30000 saturates to 32767 and -10000 - 30000 to -32768; the second frame adds 1 and 2.
  EXPECT_EQ(buffer[0], 32767);
  EXPECT_EQ(buffer[1], -32768);
  EXPECT_EQ(buffer[2], 6);
  EXPECT_EQ(buffer[3], 7);
  short next[4] = {0, 0, 0, 0};
  manager.Mix(next, 2, 2);
  // Only the third frame is left: 3 and 4 are mixed, next[2] is untouched and the earcon stops.
  EXPECT_EQ(next[0], 3);
  EXPECT_EQ(next[2], 0) << "only one frame was left";
  EXPECT_FALSE(manager.earcons[0].playing);
}

}  // namespace
}  // namespace speech_client_synthesis_service
