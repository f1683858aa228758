/*
 * Tests Track against track-file bytes built by the TrackFile helper and read through an in-memory
 * resource, plus one read from a real file. The Load cases cover plain and voiced bodies, skipped
 * and long header tokens, and a missing frame shift. They also cover header and size errors, which
 * must leave a sentinel track untouched with exactly one logged line, every truncation of a file,
 * and a zero-frame file. The remaining tests trace Index's nearest-frame rule, FrameOut's sizing,
 * resize's overlap and voicing rules, and FillFrom followed by Clear.
 */
#include "speech/tavo/engine/ling_arch/track.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/tavo/engine/common/core/log_capture_for_test.h"
#include "speech/tavo/engine/common/core/memory_file_resource_impl.h"
#include "speech/tavo/engine/common/core/simple_file_resource.h"
#include "speech/tavo/engine/common/core/temp_file_for_test.h"
#include "speech/tavo/engine/testing/track_files.h"

namespace speech {
namespace tavo {
namespace {

using testing::ElementsAre;
using testing_util::FillTrack;
using testing_util::FloatBytes;
using testing_util::TrackFile;

typedef MemoryFileResourceImpl<SimpleFileResource> MemoryResource;

// Loads `bytes` into `track`; the captured log lines are returned.
bool LoadBytes(const std::string& bytes, Track* track,
               std::vector<std::string>* log = nullptr) {
  // The capture starts before Load, so it holds exactly the lines Load logs.
  LogCapture capture;
  MemoryResource resource(bytes.data(), static_cast<int64_t>(bytes.size()));
  const bool ok = track->Load(&resource);
  if (log != nullptr) *log = capture.Summary();
  return ok;
}

TrackFile ThreeByTwo() {
  TrackFile file;
  // Frame f has time 0.005 * f and values 2f + 1 and 2f + 2, which the first load test checks in a
  // loop.
  file.times = {0.0f, 0.005f, 0.01f};
  file.values = {{1, 2}, {3, 4}, {5, 6}};
  file.frame_shift = 0.005f;
  return file;
}

// A track that differs from every loaded one, to see that errors leave it.
void MakeSentinel(Track* track) {
  // One frame, one channel, time 7, value 9 and shift 0.25 match none of the test files, so any
  // change by a failed Load shows.
  FillTrack({7.0f}, {{9.0f}}, track);
  track->set_frame_shift(0.25f);
}

void ExpectSentinel(const Track& track) {
  EXPECT_EQ(track.num_frames(), 1);
  EXPECT_EQ(track.num_channels(), 1);
  EXPECT_FLOAT_EQ(track.t(0), 7.0f);
  EXPECT_FLOAT_EQ(track.a(0, 0), 9.0f);
  EXPECT_FLOAT_EQ(track.frame_shift(), 0.25f);
}

TEST(TrackLoadTest, ReadsFramesWithoutVoicingBytes) {
  Track track;
  std::vector<std::string> log;
  ASSERT_TRUE(LoadBytes(ThreeByTwo().Bytes(), &track, &log));
  EXPECT_THAT(log, ElementsAre());
  EXPECT_EQ(track.num_frames(), 3);
  EXPECT_EQ(track.num_channels(), 2);
  EXPECT_FALSE(track.voicing_enabled());
  EXPECT_FLOAT_EQ(track.frame_shift(), 0.005f);
  for (int f = 0; f < 3; ++f) {
    // With no voicing bytes every frame loads as voiced.
    EXPECT_TRUE(track.voiced(f));
    EXPECT_FLOAT_EQ(track.t(f), 0.005f * f);
    EXPECT_FLOAT_EQ(track.a(f, 0), 2 * f + 1);
    EXPECT_FLOAT_EQ(track.a(f, 1), 2 * f + 2);
  }
  // Three columns: the time and the two channels.
  EXPECT_EQ(track.frames().cols(), 3u);
}

TEST(TrackLoadTest, ReadsVoicingBytesAndSkipsUnknownTokens) {
  TrackFile file = ThreeByTwo();
  // 7 is nonzero and so counts as voiced; each unknown token in the extra header is skipped on its
  // own.
  file.voicing = {1, 0, 7};
  file.extra_header = "Origin somewhere channel_0 f0\n";
  Track track;
  ASSERT_TRUE(LoadBytes(file.Bytes(), &track));
  EXPECT_TRUE(track.voicing_enabled());
  EXPECT_TRUE(track.voiced(0));
  EXPECT_FALSE(track.voiced(1));
  EXPECT_TRUE(track.voiced(2));
  EXPECT_FLOAT_EQ(track.a(2, 1), 6.0f);
}

TEST(TrackLoadTest, VoicingValueOtherThanTrueMeansNoVoicingBytes) {
  TrackFile file = ThreeByTwo();
  // The first value still reading 1 shows that no voicing bytes were taken from the body.
  file.extra_header = "VoicingEnabled True\n";
  Track track;
  ASSERT_TRUE(LoadBytes(file.Bytes(), &track));
  EXPECT_FALSE(track.voicing_enabled());
  EXPECT_FLOAT_EQ(track.a(0, 0), 1.0f);
}

TEST(TrackLoadTest, MissingFrameShiftIsZero) {
  TrackFile file = ThreeByTwo();
  file.write_frame_shift = false;
  Track track;
  ASSERT_TRUE(LoadBytes(file.Bytes(), &track));
  // Without a FrameShift token the header's default of 0 stays.
  EXPECT_EQ(track.frame_shift(), 0.0f);
}

TEST(TrackLoadTest, HeaderErrorsLeaveTheTrackUnchanged) {
  const std::string body = ThreeByTwo().Body();
  const std::string bytes = ThreeByTwo().Bytes();
  struct Case {
    std::string bytes;
    std::string line;
  };
  const std::string kNoFrames = "NumFrames was not found in the track header";
  // The first four inputs end at or inside the header and hit the end-of-file check. FrameShift -1
  // parses and is refused later with %f formatting, while nan is refused at parse time with the
  // token quoted. Cutting one byte off a valid file, or claiming 4 frames for a 3-frame body,
  // fails the size check before anything is read, so the sentinel survives those too.
  const Case cases[] = {
      {"EST_File Track\nDataType binary2\nNumFrames 3\nNumChannels 2\n"
       "EST_Header_End\n",
       "Unexpected end of file while loading track"},
      {"EST_File Track\nDataType binary2\nNumFrames 3\nNumChannels 2\n"
       "EST_Header_End",
       "Unexpected end of file while loading track"},
      {"DataType binary2 NumFrames 3 NumChannels 2",
       "Unexpected end of file while loading track"},
      {"", "Unexpected end of file while loading track"},
      {"DataType binary2\nNumChannels 2\nEST_Header_End\n" + body, kNoFrames},
      {"DataType binary2\nNumFrames 3\nEST_Header_End\n" + body,
       "NumChannels was not found in the track header"},
      {"DataType ascii\nNumFrames 3\nNumChannels 2\nEST_Header_End\n" + body,
       "Track is not binary2 format data"},
      {"NumFrames 3\nNumChannels 2\nEST_Header_End\n" + body,
       "Track is not binary2 format data"},
      {"DataType binary2 NumFrames 3 NumChannels 2 FrameShift -1\n"
       "EST_Header_End\n" +
           body,
       "Invalid frame shift: -1.000000"},
      {"DataType binary2 NumFrames 3 NumChannels 2 FrameShift nan\n"
       "EST_Header_End\n" +
           body,
       "Invalid frame shift: 'nan'"},
      {"DataType binary2 NumFrames three NumChannels 2\nEST_Header_End\n" +
           body,
       "Invalid NumFrames in the track header: 'three'"},
      {"DataType binary2 NumFrames 3 NumChannels 99999999999\n"
       "EST_Header_End\n" +
           body,
       "Invalid NumChannels in the track header: '99999999999'"},
      // Counts that the bytes left cannot back are refused before any
      // allocation.
      {"DataType binary2 NumFrames -3 NumChannels 2\nEST_Header_End\n" + body,
       "Failed to read frames from track"},
      {"DataType binary2 NumFrames 3 NumChannels -2\nEST_Header_End\n" + body,
       "Failed to read frames from track"},
      {"DataType binary2 NumFrames 2147483647 NumChannels 2147483647\n"
       "EST_Header_End\n" +
           body,
       "Failed to read frames from track"},
      {"DataType binary2 NumFrames 3 NumChannels 2147483647\n"
       "EST_Header_End\n" +
           body,
       "Failed to read frames from track"},
      {bytes.substr(0, bytes.size() - 1), "Failed to read frames from track"},
      {"DataType binary2 NumFrames 4 NumChannels 2\nEST_Header_End\n" + body,
       "Failed to read frames from track"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 80));
    Track track;
    MakeSentinel(&track);
    std::vector<std::string> log;
    EXPECT_FALSE(LoadBytes(c.bytes, &track, &log));
    EXPECT_THAT(log, ElementsAre("4 " + c.line));
    // Each case must log exactly one line and leave every checked field of the sentinel as it was.
    ExpectSentinel(track);
  }
}

TEST(TrackLoadTest, EveryTruncationFailsCleanly) {
  TrackFile file = ThreeByTwo();
  // Voicing bytes are included so that cuts inside the voicing block are covered too.
  file.voicing = {1, 0, 1};
  const std::string bytes = file.Bytes();
  // Every proper prefix, the empty one included, must fail; only the whole file loads.
  for (size_t size = 0; size < bytes.size(); ++size) {
    Track track;
    EXPECT_FALSE(LoadBytes(bytes.substr(0, size), &track)) << size;
  }
  Track track;
  EXPECT_TRUE(LoadBytes(bytes, &track));
}

TEST(TrackLoadTest, ReadsFromAStdioFile) {
  // Load reads only the body the header describes, so the trailing text does not affect the
  // result.
  TempFile temp(ThreeByTwo().Bytes() + "trailing bytes are not read");
  std::unique_ptr<SimpleFileResource> resource(
      SimpleFileResource::Open(temp.path(), FileResource::kRead));
  ASSERT_NE(resource, nullptr);
  Track track;
  ASSERT_TRUE(track.Load(resource.get()));
  EXPECT_FLOAT_EQ(track.a(2, 1), 6.0f);
}

TEST(TrackLoadTest, LongHeaderTokensAreSkipped) {
  TrackFile file = ThreeByTwo();
  // A 5000-character unknown token is skipped like a short one, and the frame count still reads 3.
  file.extra_header = "Comment " + std::string(5000, 'x') + "\n";
  Track track;
  EXPECT_TRUE(LoadBytes(file.Bytes(), &track));
  EXPECT_EQ(track.num_frames(), 3);
}

TEST(TrackLoadTest, ZeroFramesLoadAnEmptyTrack) {
  Track track;
  MakeSentinel(&track);
  // One byte after the header keeps the file from ending there.
  EXPECT_TRUE(LoadBytes(
      "DataType binary2 NumFrames 0 NumChannels 2\nEST_Header_End\n\n",
      &track));
  // The sentinel's shape is replaced by zero frames and the header's two channels, and Index gives
  // -1 for the empty track.
  EXPECT_EQ(track.num_frames(), 0);
  EXPECT_EQ(track.num_channels(), 2);
  EXPECT_EQ(track.Index(0.0f), -1);
}

TEST(TrackTest, IndexFindsTheNearestFrame) {
  Track track;
  FillTrack({0.0f, 0.01f, 0.02f, 0.03f}, {{0}, {1}, {2}, {3}}, &track);
  struct Case {
    float time;
    int index;
  };
  // 0.005 lies midway between frames 0 and 1 and gets the earlier frame; times outside the track
  // clamp to the first or last frame.
  const Case cases[] = {{0.014f, 1}, {0.015f, 1}, {0.016f, 2}, {1.0f, 3},
                        {-1.0f, 0},  {0.0f, 0},   {0.03f, 3},  {0.026f, 3},
                        {0.024f, 2}, {0.005f, 0}, {0.006f, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(track.Index(c.time), c.index) << c.time;
  }
}

TEST(TrackTest, IndexOnShortTracks) {
  Track track;
  // Zero frames give -1 and one frame gives 0 whatever the time; with two frames the search stops
  // at once and picks between them.
  EXPECT_EQ(track.Index(0.5f), -1);
  FillTrack({0.2f}, {{1}}, &track);
  EXPECT_EQ(track.Index(0.5f), 0);
  FillTrack({0.2f, 0.4f}, {{1}, {2}}, &track);
  EXPECT_EQ(track.Index(0.0f), 0);
  EXPECT_EQ(track.Index(0.35f), 1);
  EXPECT_EQ(track.Index(9.0f), 1);
}

TEST(TrackTest, IndexOnALongTrackMatchesALinearSearch) {
  std::vector<float> times;
  std::vector<std::vector<float>> values;
  // 101 frames 0.005 apart, probed in 0.0013 steps from before the first frame to after the last.
  for (int f = 0; f < 101; ++f) {
    times.push_back(0.005f * f);
    values.push_back({0.0f});
  }
  Track track;
  FillTrack(times, values, &track);
  for (float t = -0.01f; t < 0.52f; t += 0.0013f) {
    int best = 0;
    for (int f = 1; f < 101; ++f) {
      // Strict < keeps the earlier frame on a tie, the same rule Index follows.
      if (std::fabs(t - times[f]) < std::fabs(t - times[best])) best = f;
    }
    EXPECT_EQ(track.Index(t), best) << t;
  }
}

TEST(TrackTest, FrameOutGivesExactlyTheChannels) {
  Track track;
  FillTrack({0.0f, 0.1f}, {{1.5f, 2.5f}, {3.5f, 4.5f}}, &track);
  // Seven entries shrink to the two channels; an out-of-range frame then zeros them and logs one
  // line.
  std::vector<double> values(7, 9.0);
  track.FrameOut(&values, 1);
  EXPECT_THAT(values, ElementsAre(3.5, 4.5));
  LogCapture capture;
  track.FrameOut(&values, 2);
  EXPECT_THAT(values, ElementsAre(0.0, 0.0));
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(TrackTest, ResizeKeepsOverlapAndVoicesNewFrames) {
  Track track;
  FillTrack({0.0f, 0.1f}, {{1.0f, 2.0f}, {3.0f, 4.0f}}, &track);
  // Frame 1 is marked unvoiced so the test can see resize keep old bits while the new frame 2
  // comes out voiced.
  track.voicing().assign(1, false);
  track.resize(3, 1);
  EXPECT_EQ(track.num_frames(), 3);
  EXPECT_EQ(track.num_channels(), 1);
  EXPECT_FLOAT_EQ(track.t(1), 0.1f);
  EXPECT_FLOAT_EQ(track.a(1, 0), 3.0f);
  // Frame 2 is new, so its value is 0; the old frames' second channel is dropped.
  EXPECT_EQ(track.a(2, 0), 0.0f);
  EXPECT_FALSE(track.voiced(1));
  EXPECT_TRUE(track.voiced(2));
  LogCapture capture;
  // A negative count logs once and leaves the three frames.
  track.resize(-1, 1);
  EXPECT_EQ(track.num_frames(), 3);
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(TrackTest, FillFromCopiesAndClearEmpties) {
  TrackFile file = ThreeByTwo();
  file.voicing = {0, 1, 1};
  Track loaded;
  ASSERT_TRUE(LoadBytes(file.Bytes(), &loaded));
  Track copy;
  copy.FillFrom(loaded);
  // Clearing the source after the copy shows the copy holds its own values, voicing bits and frame
  // shift.
  loaded.Clear();
  EXPECT_EQ(loaded.num_frames(), 0);
  EXPECT_EQ(loaded.frame_shift(), 0.0f);
  EXPECT_TRUE(loaded.voicing_enabled());  // Clear keeps the flag.
  EXPECT_EQ(copy.num_frames(), 3);
  EXPECT_EQ(copy.num_channels(), 2);
  EXPECT_TRUE(copy.voicing_enabled());
  EXPECT_FALSE(copy.voiced(0));
  EXPECT_TRUE(copy.voiced(1));
  EXPECT_FLOAT_EQ(copy.a(2, 1), 6.0f);
  EXPECT_FLOAT_EQ(copy.frame_shift(), 0.005f);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
