/*
 * Tests SpeechFrame with a fixture whose LogCapture supplies the texts of logged Errors. The tests
 * cover F0 folding and rounding with the fields derived from it, the empty frame left by unusable
 * rates, the order of Sanity's size checks, both InRange overloads, and SplitHeadFromVector's move
 * and its refusals. Tests that expect failures also count or match the Errors they produce.
 */
#include "speech/tavo/engine/vocoder/speech_frame.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

class FrameTest : public ::testing::Test {
 protected:
  // The texts of the Errors logged so far.
  std::vector<std::string> errors() const {
    return capture_.Texts(LogLevel::Error);
  }
  LogCapture capture_;
};

TEST_F(FrameTest, InitializeFoldsAndRoundsF0) {
  // Worked cases at 16 kHz: 1000 Hz halves to 500 (t0 32), 20 Hz doubles to 40 (t0 400), 800 is
  // kept (t0 20), and 120 Hz rounds to t0 133. At 22050 Hz, an unvoiced frame gives t0 221. The
  // last three F0 values are invalid and fall back to unvoiced.
  struct Case {
    float fs, f0;
    int t0;
    float f0_actual;
  } cases[] = {
      {16000, 0, 160, 100},
      {16000, 1000, 32, 500},
      {16000, 20, 400, 40},
      {16000, 800, 20, 800},
      {16000, 120, 133, 16000.0f / 133},
      {22050, 0, 221, 22050.0f / 221},
      {16000, -5, 160, 100},
      {16000, std::numeric_limits<float>::quiet_NaN(), 160, 100},
      {16000, std::numeric_limits<float>::infinity(), 160, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f0);
    SpeechFrame<float> frame;
    // The cast in Initialize truncates index 7.9 to 7.
    frame.Initialize(c.fs, 7.9f, {1, 2}, {3}, c.f0);
    EXPECT_EQ(frame.t0, c.t0);
    EXPECT_FLOAT_EQ(frame.f0_actual, c.f0_actual);
    EXPECT_EQ(frame.index, 7);
    // This counts the harmonics up to half the rate: at 16 kHz and 16000 / 133 Hz, that is 66.
    EXPECT_EQ(frame.num_sinusoids,
              static_cast<int>(c.fs * 0.5f / frame.f0_actual));
    ASSERT_EQ(frame.frequencies.size(),
              static_cast<size_t>(frame.num_sinusoids));
    EXPECT_FLOAT_EQ(frame.frequencies.back(),
                    frame.num_sinusoids * frame.f0_actual);
    EXPECT_EQ(frame.raw_amplitudes, (std::vector<float>{1, 2}));
    EXPECT_FALSE(frame.processed);
  }
  // Three invalid F0 values, three Errors; the unvoiced frame at 16 kHz has
  // 80 harmonics up to 8000 Hz and F0 0.
  EXPECT_EQ(errors().size(), 3u);
  SpeechFrame<float> frame;
  frame.Initialize(16000, 0, {}, {}, 0);
  EXPECT_EQ(frame.f0, 0);
  EXPECT_EQ(frame.num_sinusoids, 80);
  EXPECT_FLOAT_EQ(frame.frequencies[0], 100);
  EXPECT_FLOAT_EQ(frame.frequencies[79], 8000);
}

TEST_F(FrameTest, UnusableRatesLeaveAnEmptyFrame) {
  // Zero, a negative rate, a rate below 1000, a rate above 192000 and NaN all fail the range test,
  // with one Error each.
  for (float fs : {0.0f, -16000.0f, 999.0f, 1e9f,
                   std::numeric_limits<float>::quiet_NaN()}) {
    SpeechFrame<float> frame;
    frame.Initialize(fs, 3, {1}, {}, 120);
    EXPECT_EQ(frame.num_sinusoids, 0);
    EXPECT_EQ(frame.t0, 0);
    EXPECT_TRUE(frame.frequencies.empty());
  }
  EXPECT_EQ(errors().size(), 5u);
}

TEST_F(FrameTest, SanityNamesTheFirstWrongSize) {
  SpeechFrame<float> frame;
  frame.Initialize(16000, 0, {}, {}, 0);
  // Initialize sizes only frequencies, so amplitudes is the first wrong size reported; once
  // amplitudes and phases are fixed, aperiodicities is reported next.
  EXPECT_FALSE(frame.Sanity());
  frame.amplitudes.resize(80);
  frame.phases.resize(80);
  EXPECT_FALSE(frame.Sanity());
  frame.aperiodicities.resize(80);
  EXPECT_TRUE(frame.Sanity());
  EXPECT_THAT(errors(),
              ::testing::ElementsAre(
                  ::testing::HasSubstr(
                      "amplitude size 0 is not equal to number of harmonics "
                      "80"),
                  ::testing::HasSubstr("aperiodicities size 0 is not equal "
                                       "to number of harmonics 80")));
}

TEST_F(FrameTest, RangeTests) {
  SpeechFrame<float> frame;
  frame.num_sinusoids = 5;
  // The ends are checked separately, so a reversed range passes; 5 equals num_sinusoids, one past
  // the last index.
  EXPECT_TRUE(InRange(IndexRange{3, 1}, frame));
  EXPECT_FALSE(InRange(IndexRange{0, 5}, frame));
  EXPECT_FALSE(InRange(IndexRange{-1, 2}, frame));
  EXPECT_TRUE(InRange(4, frame));
  EXPECT_FALSE(InRange(5, frame));
  EXPECT_FALSE(InRange(-1, frame));
  EXPECT_THAT(errors(), ::testing::ElementsAre(
                            ::testing::HasSubstr("IndexRange (0, 5) is out of "
                                                 "range [0, 5]"),
                            ::testing::HasSubstr("IndexRange (-1, 2) contains "
                                                 "negative indices"),
                            ::testing::HasSubstr("Index 5 is out of range"),
                            ::testing::HasSubstr("Index -1 is negative")));
}

TEST(SplitHeadTest, MovesTheHead) {
  // head starts non-empty to show that its old content is replaced.
  std::vector<float> source(100), head = {9};
  for (int i = 0; i < 100; ++i) source[i] = static_cast<float>(i);
  ASSERT_TRUE(SplitHeadFromVector(80, &source, &head));
  ASSERT_EQ(head.size(), 80u);
  EXPECT_EQ(head[79], 79);
  ASSERT_EQ(source.size(), 20u);
  EXPECT_EQ(source[0], 80);
  EXPECT_EQ(source[19], 99);
  const std::vector<float> before = source, head_before = head;
  // 21 exceeds the 20 samples left, and -1 is negative; neither call changes either vector.
  EXPECT_FALSE(SplitHeadFromVector(21, &source, &head));
  EXPECT_FALSE(SplitHeadFromVector(-1, &source, &head));
  EXPECT_EQ(source, before);
  EXPECT_EQ(head, head_before);
}

}  // namespace
}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
