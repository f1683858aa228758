/*
 * Produces the exact bytes of EST track files for tests, and fills Track objects in memory without
 * parsing. Header writes the keyword lines, Body the binary part, and Bytes joins them. Frame and
 * channel counts come from times and from the first value row, so the counts and the data can be
 * made to disagree.
 */
#include "speech/tavo/engine/testing/track_files.h"

#include <cstdio>
#include <cstring>

#include "speech/tavo/engine/ling_arch/track.h"

namespace speech {
namespace tavo {
namespace testing_util {

std::string FloatBytes(const std::vector<float>& values) {
  std::string bytes;
  for (float value : values) {
    uint32_t bits;
    // memcpy reads the float's bit pattern; shifting low byte first makes the output little-endian
    // on any host, e.g. 1.0f (0x3F800000) becomes 00 00 80 3F.
    memcpy(&bits, &value, sizeof(bits));
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<char>((bits >> shift) & 0xff));
    }
  }
  return bytes;
}

std::string TrackFile::Header() const {
  const size_t channels = values.empty() ? 0 : values[0].size();
  char line[128];
  std::string header = "EST_File Track\nDataType " + data_type + "\n";
  snprintf(line, sizeof(line), "NumFrames %zu\nNumChannels %zu\n", times.size(),
           channels);
  header += line;
  if (write_frame_shift) {
    snprintf(line, sizeof(line), "FrameShift %g\n", frame_shift);
    header += line;
  }
  if (!voicing.empty()) header += "VoicingEnabled true\n";
  header += extra_header;
  return header + "EST_Header_End\n";
}

std::string TrackFile::Body() const {
  std::string body = FloatBytes(times);
  // One raw byte per voicing entry, between the times and the values.
  body.append(voicing.begin(), voicing.end());
  for (const std::vector<float>& row : values) body += FloatBytes(row);
  return body;
}

void FillTrack(const std::vector<float>& times,
               const std::vector<std::vector<float>>& values, Track* track) {
  const int channels = values.empty() ? 0 : static_cast<int>(values[0].size());
  track->Clear();
  track->resize(static_cast<int>(times.size()), channels);
  for (size_t f = 0; f < times.size(); ++f) {
    track->t(static_cast<int>(f)) = times[f];
    // Frames past the end of values are left as resize made them.
    for (int c = 0; c < channels && f < values.size(); ++c) {
      track->a(static_cast<int>(f), c) = values[f][c];
    }
  }
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech
