/*
 * Exercises the 256-slot frame ring: numbering from the first Push, the range checks of Get and
 * Set, refusal of a push into a full ring, release with DeleteUntilItem, and frame numbers
 * wrapping past the slot count. The fixture's LogCapture records logged lines so each test can
 * match exact Error texts. Frame tags each heap frame with its number so a Get result can be
 * traced to its push, and the ring deletes the frames it is given.
 */
#include "speech/tavo/engine/vocoder/circular_buffer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace vocoder {
namespace {

using Ring = CircularBuffer<SpeechFrame<float>, 256>;

class RingTest : public ::testing::Test {
 protected:
  static SpeechFrame<float>* Frame(int index) {
    auto* frame = new SpeechFrame<float>;
    frame->index = index;
    return frame;
  }

  // The texts of the Errors logged so far.
  std::vector<std::string> errors() const {
    return capture_.Texts(LogLevel::Error);
  }
  LogCapture capture_;
};

TEST_F(RingTest, PushGetAndOverflow) {
  Ring ring;
  EXPECT_EQ(ring.Get(0), nullptr);
  EXPECT_THAT(errors(), ::testing::ElementsAre(::testing::HasSubstr(
                            "Attempt to get item 0 that does not exist in the "
                            "buffer")));
  // Cleared so the later ElementsAre sees only the overflow Error.
  capture_.Clear();
  ASSERT_TRUE(ring.Push(Frame(0)));
  EXPECT_EQ(ring.start_index(), 0);
  EXPECT_EQ(ring.end_index(), 0);
  for (int i = 1; i < 256; ++i) ASSERT_TRUE(ring.Push(Frame(i)));
  EXPECT_TRUE(ring.IsFull());
  EXPECT_FALSE(ring.Push(Frame(256)));  // deleted: no leak under ASan
  EXPECT_THAT(errors(), ::testing::ElementsAre(::testing::HasSubstr(
                            "Push data overflow. start_index = 0, end_index = "
                            "255, buffer size = 256")));
  EXPECT_EQ(ring.Get(255)->index, 255);
}

TEST_F(RingTest, ReleasingAndWrapping) {
  Ring ring;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ring.Push(Frame(i)));
  ASSERT_TRUE(ring.DeleteUntilItem(5));
  EXPECT_EQ(ring.Get(4), nullptr);
  ASSERT_NE(ring.Get(5), nullptr);
  EXPECT_EQ(ring.Get(5)->index, 5);
  EXPECT_TRUE(ring.DeleteUntilItem(5));   // releases nothing
  EXPECT_FALSE(ring.DeleteUntilItem(3));  // never moves back
  EXPECT_EQ(ring.start_index(), 5);
  EXPECT_FALSE(ring.Set(4, nullptr));
  EXPECT_FALSE(ring.Set(10, nullptr));
  // Frames 5 to 9 are released before the failure at 10, so start_index() stays 5 and those slots
  // are null.
  EXPECT_FALSE(ring.DeleteUntilItem(12));  // frame 10 was never pushed
  // Keep releasing until frame 300 is held: it lives in slot 44, where frame
  // 44 lived.
  for (int i = 10; i <= 300; ++i) {
    ASSERT_TRUE(ring.Push(Frame(i)));
    ASSERT_TRUE(ring.DeleteUntilItem(std::max(5, i - 100)));
  }
  EXPECT_EQ(ring.Get(300)->index, 300);
  EXPECT_EQ(ring.Get(44), nullptr);
  EXPECT_TRUE(ring.Set(300, nullptr));
  EXPECT_EQ(ring.Get(300), nullptr);
  // Contains rather than ElementsAre, since the failed Get, Set and DeleteUntilItem calls also
  // logged Errors.
  EXPECT_THAT(errors(), ::testing::Contains(::testing::HasSubstr(
                            "Index 4 is too small (minimum value = 5)")));
  EXPECT_THAT(errors(), ::testing::Contains(::testing::HasSubstr(
                            "Index 10 is too big (maximum value = 9)")));
}

}  // namespace
}  // namespace vocoder
}  // namespace tavo
}  // namespace speech
