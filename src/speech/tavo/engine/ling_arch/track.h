// Track: a sequence of time-stamped frames of float parameters (pitch or
// spectral parameters of recorded or generated speech), with one voicing flag
// per frame.
//
// Frame f is row f of a matrix of num_channels() + 1 columns: column 0 holds
// the frame's time in seconds, column c + 1 holds channel c. Frame times are
// expected to ascend.
//
// Track files (read by Load) start with a text header of blank-separated
// tokens ending with "EST_Header_End":
//   EST_File Track  DataType binary2  NumFrames 3  NumChannels 2
//   FrameShift 0.005  VoicingEnabled true  EST_Header_End
// Directly after the character that ends "EST_Header_End", little-endian:
// NumFrames float32 times, then (only with "VoicingEnabled true") NumFrames
// voicing bytes (nonzero = voiced), then NumFrames x NumChannels float32
// values, frame after frame. Other header tokens are skipped one by one.

#ifndef SPEECH_TAVO_ENGINE_LING_ARCH_TRACK_H_
#define SPEECH_TAVO_ENGINE_LING_ARCH_TRACK_H_

#include <vector>

#include "speech/tavo/engine/common/core/bit_vector.h"
#include "speech/tavo/engine/common/core/float_matrix.h"

namespace speech {
namespace tavo {

class FileResource;

class Track {
 public:
  // An empty track: no frames, no channels, frame shift 0.
  Track() = default;
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;
  ~Track() { Clear(); }

  // Reads a track file from the resource's position. Every problem logs one
  // error line and gives false: after a header error (or a body that cannot
  // fit in the bytes left) the track is unchanged; after a short read of the
  // body the track has the header's shape, frame shift and voicing flag, the
  // values read so far and zeros elsewhere.
  bool Load(FileResource* file);

  // Gives the track `frames` frames of `channels` channels, keeping the
  // values where old and new shapes overlap (new cells 0). When the frame
  // count changes the voicing bits follow it, new frames voiced. Negative
  // counts are an error and change nothing.
  void resize(int frames, int channels);
  // No frames, no channels, frame shift 0; the voicing flag is kept.
  void Clear();
  // Makes this track an equal copy of `other`.
  void FillFrom(const Track& other);

  // The index of the frame whose time is nearest to `t` (a tie gives the
  // earlier frame); -1 for an empty track. Times before the first frame give
  // 0, times after the last give the last frame.
  int Index(float t) const;
  // Sets `values` to the num_channels() channel values of `frame`. A frame
  // out of range logs an error and gives zeros.
  void FrameOut(std::vector<double>* values, int frame) const;

  int num_frames() const { return num_frames_; }
  int num_channels() const { return num_channels_; }
  // The time of frame `f` in seconds. No bounds checks here and in a().
  float t(int f) const { return frames_(f, 0); }
  float& t(int f) { return frames_(f, 0); }
  // The value of channel `c` in frame `f`.
  float a(int f, int c) const { return frames_(f, c + 1); }
  float& a(int f, int c) { return frames_(f, c + 1); }
  // The rows of num_channels() + 1 columns (time, channels).
  const FloatMatrix& frames() const { return frames_; }
  FloatMatrix& frames() { return frames_; }
  // One bit per frame, set = voiced.
  bool voiced(int f) const { return voicing_.get(f); }
  const BitVector& voicing() const { return voicing_; }
  BitVector& voicing() { return voicing_; }
  // Whether the voicing bits came from data (else they were all set).
  bool voicing_enabled() const { return voicing_enabled_; }
  void set_voicing_enabled(bool enabled) { voicing_enabled_ = enabled; }
  // Seconds between frames as the file header gives it, 0 when not given.
  float frame_shift() const { return frame_shift_; }
  void set_frame_shift(float shift) { frame_shift_ = shift; }

 private:
  int num_frames_ = 0;
  int num_channels_ = 0;
  FloatMatrix frames_;
  BitVector voicing_;
  bool voicing_enabled_ = false;
  float frame_shift_ = 0.0f;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_LING_ARCH_TRACK_H_
