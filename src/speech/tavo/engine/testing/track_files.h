// Test helpers for frame tracks: the bytes of a track file (nothing in the
// engine writes track files) and tracks filled directly from lists.
//
//   TrackFile file;                      // binary2, no voicing bytes
//   file.times = {0.0f, 0.005f};
//   file.values = {{100, 1}, {110, 2}};  // one row per frame
//   std::string bytes = file.Bytes();    // header + little-endian body
//
// Header() alone, or extra_header / body_override, make damaged files.

#ifndef SPEECH_TAVO_ENGINE_TESTING_TRACK_FILES_H_
#define SPEECH_TAVO_ENGINE_TESTING_TRACK_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace tavo {

class Track;

namespace testing_util {

struct TrackFile {
  std::vector<float> times;
  // One row per frame, each of the same length (the channel count).
  std::vector<std::vector<float>> values;
  // Written (with "VoicingEnabled true") only when non-empty.
  std::vector<uint8_t> voicing;
  // Written as "FrameShift %g" unless write_frame_shift is false.
  float frame_shift = 0.005f;
  bool write_frame_shift = true;
  std::string data_type = "binary2";
  // Tokens placed before "EST_Header_End" (e.g. unknown keywords).
  std::string extra_header;

  // The text header, ending with "EST_Header_End\n".
  std::string Header() const;
  // The little-endian body: times, voicing bytes, values.
  std::string Body() const;
  std::string Bytes() const { return Header() + Body(); }
};

// Little-endian float32 bytes of `values`.
std::string FloatBytes(const std::vector<float>& values);

// Makes `track` hold one frame per time with the given rows of channel
// values (all voiced).
void FillTrack(const std::vector<float>& times,
               const std::vector<std::vector<float>>& values, Track* track);

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_TESTING_TRACK_FILES_H_
