/*
 * Exercises Deltas::Apply on hand-sized tracks. Fill writes values frame after frame with times
 * 0.005 (t+1), Apply runs, and Channels reads the result back in the same order for comparison
 * with worked numbers.
 */
#include "speech/tavo/engine/dsp/core/deltas.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace dsp {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Channel values of every frame, frame after frame.
std::vector<float> Channels(const Track& track) {
  std::vector<float> values;
  for (int t = 0; t < track.num_frames(); ++t) {
    for (int c = 0; c < track.num_channels(); ++c) {
      values.push_back(track.a(t, c));
    }
  }
  return values;
}

void Fill(Track* track, int frames, int channels,
          const std::vector<float>& values) {
  track->resize(frames, channels);
  for (int t = 0; t < frames; ++t) {
    track->t(t) = 0.005f * (t + 1);
    for (int c = 0; c < channels; ++c)
      track->a(t, c) = values[t * channels + c];
  }
}

// With x = 1, 2, 4, the delta at frame 1 is 0.5 (4 - 1) = 1.5 and the delta-delta at frame 2 is 2
// - 8 = -6, with the missing right neighbour counted as zero.
TEST(DeltasTest, StaticDeltaAndDeltaDeltaPerFrame) {
  Track track;
  Fill(&track, 3, 1, {1, 2, 4});
  track.voicing().assign(1, false);
  track.set_frame_shift(0.005f);
  Deltas().Apply(track);
  ASSERT_EQ(track.num_frames(), 3);
  ASSERT_EQ(track.num_channels(), 3);
  // A neighbour outside the track contributes nothing.
  EXPECT_THAT(Channels(track), ElementsAre(1, 1.0f, 0,  //
                                           2, 1.5f, 1,  //
                                           4, -1.0f, -6));
  // Times, voicing and frame shift stay.
  EXPECT_FLOAT_EQ(track.t(2), 0.015f);
  EXPECT_TRUE(track.voiced(0));
  EXPECT_FALSE(track.voiced(1));
  EXPECT_FLOAT_EQ(track.frame_shift(), 0.005f);
}

// Each frame holds three blocks of two channels. Channel 0 gives delta 0.5 x 3 = 1.5 at frame 0
// and delta-delta 1 - 6 = -5 at frame 1; channel 1 gives ten times that.
TEST(DeltasTest, BlocksOfSeveralChannels) {
  Track track;
  Fill(&track, 2, 2, {1, 10, 3, 30});
  Deltas().Apply(track);
  ASSERT_EQ(track.num_channels(), 6);
  EXPECT_THAT(Channels(track),
              ElementsAreArray({1.0f, 10.0f, 1.5f, 15.0f, 1.0f, 10.0f,  //
                                3.0f, 30.0f, -0.5f, -5.0f, -5.0f, -50.0f}));
}

// The marker sits in frame 2 of channel 0. The three-tap windows reach it from frames 1 to 3 only,
// and channel 1 never sees it.
TEST(DeltasTest, MissingValuesSpreadToTheirNeighbours) {
  const float m = Deltas::kMissing;
  Track track;
  Fill(&track, 5, 2, {1, 1, 2, 2, m, 3, 4, 4, 5, 5});
  Deltas().Apply(track);
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    const bool near = t >= 1 && t <= 3;
    EXPECT_EQ(track.a(t, 0) == m, t == 2);  // static
    EXPECT_EQ(track.a(t, 2) == m, near);    // delta
    EXPECT_EQ(track.a(t, 4) == m, near);    // delta-delta
    // The other channel is untouched by the marker.
    EXPECT_NE(track.a(t, 1), m);
    EXPECT_NE(track.a(t, 3), m);
    EXPECT_NE(track.a(t, 5), m);
  }
}

// With no frames the loops do nothing, yet the channel count still becomes 3 x 4.
TEST(DeltasTest, EmptyTrackTriplesItsChannels) {
  Track track;
  track.resize(0, 4);
  Deltas().Apply(track);
  EXPECT_EQ(track.num_frames(), 0);
  EXPECT_EQ(track.num_channels(), 12);
}

}  // namespace
}  // namespace dsp
}  // namespace tavo
}  // namespace speech
