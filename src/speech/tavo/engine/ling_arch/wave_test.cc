/*
 * Tests Wave. A default wave is empty at 16000 Hz and owns its buffer. A shared view reads the
 * original's sample vector in place until its first write through resize, ZeroFill or
 * mutable_samples. That write gives the view its own copy, keeps the sample rate and leaves the
 * original as it was. Owned waves are also checked for resize and zero-fill, and moves hand their
 * buffer on.
 */
#include "speech/tavo/engine/ling_arch/wave.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;

TEST(WaveTest, NewWaveIsEmptyAt16kAndOwning) {
  Wave wave;
  EXPECT_EQ(wave.num_samples(), 0);
  EXPECT_EQ(wave.sample_rate(), 16000);
  EXPECT_TRUE(wave.owns_buffer());
}

TEST(WaveTest, WritesToASharedWaveCopyFirst) {
  Wave original;
  original.set_sample_rate(22050);
  *original.mutable_samples() = {1, 2, 3};

  enum Write { kResize, kZeroFill, kMutable };
  for (Write write : {kResize, kZeroFill, kMutable}) {
    // Tags any failure with the number of the write being tried.
    SCOPED_TRACE(write);
    Wave view = Wave::SharedView(original);
    EXPECT_FALSE(view.owns_buffer());
    EXPECT_EQ(view.sample_rate(), 22050);
    // The same address shows that the view has not copied the samples yet.
    EXPECT_EQ(&view.samples(), &original.samples());
    switch (write) {
      case kResize:
        // Growing from 3 to 5 keeps the three old samples and pads with zeros.
        view.resize(5, true);
        EXPECT_THAT(view.samples(), ElementsAre(1, 2, 3, 0, 0));
        break;
      case kZeroFill:
        view.ZeroFill();
        EXPECT_THAT(view.samples(), ElementsAre(0, 0, 0));
        break;
      case kMutable:
        (*view.mutable_samples())[0] = 9;
        EXPECT_EQ(view[0], 9);
        break;
    }
    // Whatever the write was, the view now owns a copy, so the original keeps 1, 2, 3.
    EXPECT_TRUE(view.owns_buffer());
    EXPECT_EQ(view.sample_rate(), 22050);
    EXPECT_THAT(original.samples(), ElementsAre(1, 2, 3));
  }
}

TEST(WaveTest, ResizeAndZeroFillOnAnOwnedWave) {
  Wave wave;
  wave.resize(3);
  EXPECT_THAT(wave.samples(), ElementsAre(0, 0, 0));
  (*wave.mutable_samples())[1] = -5;
  // Shrinking with false keeps the leading samples, so 0, -5, 0 becomes 0, -5.
  wave.resize(2, false);
  EXPECT_THAT(wave.samples(), ElementsAre(0, -5));
  wave.ZeroFill();
  EXPECT_THAT(wave.samples(), ElementsAre(0, 0));
  // A negative size leaves the wave as it was, here with two samples.
  wave.resize(-1);
  EXPECT_EQ(wave.num_samples(), 2);
}

TEST(WaveTest, MovingHandsTheBufferOver) {
  Wave wave;
  wave.resize(4);
  Wave moved(std::move(wave));
  EXPECT_EQ(moved.num_samples(), 4);
  Wave assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.num_samples(), 4);
  // The move-assigned wave owns the buffer it received.
  EXPECT_TRUE(assigned.owns_buffer());
}

}  // namespace
}  // namespace tavo
}  // namespace speech
