/*
 * Loads binary track files and maintains a Track's frame matrix, voicing bits and frame shift.
 * Load first gathers header tokens into a TrackHeader through ReadHeader. It then checks the
 * counts, format and frame shift, and uses BodyFits to check that the bytes left could hold the
 * body, all before the track is touched. Only then does it resize and read the times, the optional
 * voicing bytes and the channel values with ReadFloats. The other methods resize, clear or copy a
 * track, find the frame nearest a time by binary search, and copy one frame's channels out.
 */
#include "speech/tavo/engine/ling_arch/track.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "speech/tavo/engine/common/core/file_resource.h"
#include "speech/tavo/engine/common/core/file_utils.h"
#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace {

// What the header of a track file says.
struct TrackHeader {
  std::string data_type;
  // -1 marks a count the header never gave, which Load rejects; an explicit negative count is
  // rejected later by the size checks.
  int num_frames = -1;  // -1: not given.
  int num_channels = -1;
  bool voicing_enabled = false;
  float frame_shift = 0.0f;
};

// Parses a whole token as a decimal int.
bool ParseInt(const std::string& token, int* value) {
  if (token.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = strtoll(token.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) {
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

// Reads header tokens up to "EST_Header_End" or the end of the data. False,
// after an error, for a count or frame shift that is not a number.
bool ReadHeader(FileResource* file, TrackHeader* header) {
  while (true) {
    const std::string token = file_utils::GetToken(file);
    // An empty token is taken as the end of the data and still returns true; Load then reports the
    // end of file.
    if (token.empty() || token == "EST_Header_End") return true;
    if (token == "EST_File") {
      // The word after "EST_File" is read and dropped.
      file_utils::GetToken(file);
    } else if (token == "DataType") {
      header->data_type = file_utils::GetToken(file);
    } else if (token == "NumFrames" || token == "NumChannels") {
      const std::string value = file_utils::GetToken(file);
      int* count =
          token == "NumFrames" ? &header->num_frames : &header->num_channels;
      if (!ParseInt(value, count)) {
        TAVO_ERROR("Invalid %s in the track header: '%s'", token.c_str(),
                   value.c_str());
        return false;
      }
    } else if (token == "VoicingEnabled") {
      // Only the exact token "true" turns voicing bytes on; "True" leaves them off.
      header->voicing_enabled = file_utils::GetToken(file) == "true";
    } else if (token == "FrameShift") {
      const std::string value = file_utils::GetToken(file);
      char* end = nullptr;
      header->frame_shift = strtof(value.c_str(), &end);
      // A negative shift passes here and is refused by Load instead, with a different message.
      if (value.empty() || *end != '\0' || std::isnan(header->frame_shift)) {
        TAVO_ERROR("Invalid frame shift: '%s'", value.c_str());
        return false;
      }
    }
  }
}

// Whether the body the header describes fits in `bytes_left` bytes. The
// comparisons divide instead of multiplying, so no count can overflow.
bool BodyFits(const TrackHeader& header, int64_t bytes_left) {
  // Callers must have refused negative counts first, since the divisions below assume frames > 0
  // and channels >= 0.
  const int64_t frames = header.num_frames;
  const int64_t per_frame_fixed = 4 + (header.voicing_enabled ? 1 : 0);
  // Zero frames need no body whatever the channel count, and returning here keeps the divisions
  // below from dividing by zero.
  if (frames == 0) return true;
  if (bytes_left / frames < per_frame_fixed) return false;
  // Cannot overflow: the check above proves frames * per_frame_fixed <= bytes_left.
  const int64_t value_bytes_left = bytes_left - frames * per_frame_fixed;
  // Example with 3 frames, 2 channels and voicing, so 5 fixed bytes per frame: 39 bytes fit ((39 -
  // 15) / 4 / 3 = 2 >= 2), while 38 do not ((38 - 15) / 4 / 3 = 1).
  return value_bytes_left / 4 / frames >= header.num_channels;
}

float LittleEndianFloat(const uint8_t* bytes) {
  // Building the bits by shifts reads little-endian on any host; memcpy then reinterprets them as
  // a float.
  const uint32_t bits = static_cast<uint32_t>(bytes[0]) |
                        static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 |
                        static_cast<uint32_t>(bytes[3]) << 24;
  float value;
  memcpy(&value, &bits, sizeof(value));
  return value;
}

// Reads up to `count` little-endian floats; returns how many arrived.
int64_t ReadFloats(FileResource* file, int64_t count,
                   std::vector<float>* values) {
  // The byte buffer is count * 4 long, so callers must bound count first; Load does this with
  // BodyFits.
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  // The read result is used as a count of 4-byte items. A count of zero skips the call, and a
  // negative result leaves the vector empty.
  const int64_t got = count == 0 ? 0 : file->read(bytes.data(), 4, count);
  values->resize(got > 0 ? static_cast<size_t>(got) : 0);
  for (size_t i = 0; i < values->size(); ++i) {
    (*values)[i] = LittleEndianFloat(&bytes[i * 4]);
  }
  return got;
}

}  // namespace

bool Track::Load(FileResource* file) {
  TrackHeader header;
  if (!ReadHeader(file, &header)) return false;
  // Nothing after the header counts as end of file even for a zero-frame track, so at least one
  // byte must follow the header.
  if (file->eof() || file->Tell() >= file->length()) {
    TAVO_ERROR("Unexpected end of file while loading track");
    return false;
  }
  // The order of these checks decides which single error is logged when several apply.
  if (header.num_frames == -1) {
    TAVO_ERROR("NumFrames was not found in the track header");
    return false;
  }
  if (header.num_channels == -1) {
    TAVO_ERROR("NumChannels was not found in the track header");
    return false;
  }
  if (header.data_type != "binary2") {
    TAVO_ERROR("Track is not binary2 format data");
    return false;
  }
  if (header.frame_shift < 0.0f) {
    TAVO_ERROR("Invalid frame shift: %f", header.frame_shift);
    return false;
  }
  // Refuse counts that no file can back before allocating anything.
  if (header.num_frames < 0 || header.num_channels < 0 ||
      header.num_channels == INT_MAX ||
      !BodyFits(header, file->length() - file->Tell())) {
    // INT_MAX channels is refused so the channels + 1 matrix columns stay within int. Negative
    // counts and bodies too big for the bytes left get the same message as a short read.
    TAVO_ERROR("Failed to read frames from track");
    return false;
  }

  // From here on the track is changed; a later failure leaves the header's shape with whatever
  // data arrived.
  resize(header.num_frames, header.num_channels);
  voicing_enabled_ = header.voicing_enabled;
  frame_shift_ = header.frame_shift;

  std::vector<float> values;
  // Times fill column 0, one float per frame.
  if (ReadFloats(file, num_frames_, &values) < num_frames_) {
    TAVO_ERROR("Failed to read frames from track");
    return false;
  }
  for (int f = 0; f < num_frames_; ++f) t(f) = values[f];

  // Without voicing bytes every frame is marked voiced; with them, each nonzero byte marks its
  // frame voiced.
  voicing_ = BitVector(num_frames_, true);
  if (voicing_enabled_) {
    std::vector<uint8_t> bytes(num_frames_);
    const int64_t got =
        num_frames_ == 0 ? 0 : file->read(bytes.data(), 1, num_frames_);
    if (got < num_frames_) {
      TAVO_ERROR("Failed to read (voicing) frames from track");
      return false;
    }
    for (int f = 0; f < num_frames_; ++f) voicing_.assign(f, bytes[f] != 0);
  }

  // Values arrive frame after frame, so flat index i goes to frame i / num_channels_ and channel i
  // % num_channels_; with 2 channels, i = 5 is frame 2, channel 1. With zero channels the count is
  // 0 and nothing is divided.
  const int64_t count = static_cast<int64_t>(num_frames_) * num_channels_;
  const int64_t got = ReadFloats(file, count, &values);
  // The values that arrived are stored before the count is checked, so a short read keeps them.
  for (int64_t i = 0; i < static_cast<int64_t>(values.size()); ++i) {
    a(static_cast<int>(i / num_channels_),
      static_cast<int>(i % num_channels_)) = values[i];
  }
  if (got < count) {
    TAVO_ERROR("Failed to read frames from track");
    return false;
  }
  return true;
}

void Track::resize(int frames, int channels) {
  // INT_MAX channels is refused because the matrix needs channels + 1 columns.
  if (frames < 0 || channels < 0 || channels == INT_MAX) {
    TAVO_ERROR("Invalid track size: %d frames, %d channels", frames, channels);
    return;
  }
  // Voicing bits are resized only when the frame count changes; existing bits keep their values
  // and new frames are voiced.
  if (frames != num_frames_) voicing_.resize(frames, true);
  // Gives channels + 1 columns, time first, and one row per frame.
  frames_.resize(static_cast<unsigned>(channels) + 1,
                 static_cast<unsigned>(frames));
  num_frames_ = frames;
  num_channels_ = channels;
}

void Track::Clear() {
  num_frames_ = 0;
  num_channels_ = 0;
  frame_shift_ = 0.0f;
  frames_ = FloatMatrix();
  voicing_ = BitVector();
}

void Track::FillFrom(const Track& other) {
  // Copying from itself returns at once.
  if (&other == this) return;
  num_frames_ = other.num_frames_;
  num_channels_ = other.num_channels_;
  frame_shift_ = other.frame_shift_;
  frames_ = other.frames_;
  voicing_ = other.voicing_;
  voicing_enabled_ = other.voicing_enabled_;
}

int Track::Index(float time) const {
  const int n = num_frames_;
  // Zero frames give -1 and one frame gives 0, with no times read.
  if (n < 2) return n - 1;
  // When the last time is not after `time`, m stays n - 1 and only the last two frames are
  // compared.
  int m = n - 1;
  if (t(n - 1) > time) {
    int lo = 1;
    int hi = n;
    // Narrows [lo, hi) toward the m with t(m - 1) <= time < t(m); lo starts at 1 and only grows,
    // so m - 1 is a valid frame. Example: times 0, 0.01, 0.02, 0.03 and time 0.014 give lo 1, hi
    // 4, m 2; t(2) > 0.014 and t(1) <= 0.014, so the loop stops with m 2.
    while (true) {
      m = lo + (hi - lo) / 2;
      if (hi - lo + 1 < 3) break;
      if (t(m) <= time) {
        lo = m;
      } else if (t(m - 1) > time) {
        hi = m;
      } else {
        break;
      }
    }
  }
  const float after = std::fabs(time - t(m));
  const float before = std::fabs(time - t(m - 1));
  // Continuing the example, after 0.006 and before 0.004 give frame 1; equal distances also pick m
  // - 1, the earlier frame.
  return after < before ? m : m - 1;
}

void Track::FrameOut(std::vector<double>* values, int frame) const {
  // Sizing first makes the result exactly num_channels_ long, and all zero when the frame is out
  // of range.
  values->assign(num_channels_, 0.0);
  if (frame < 0 || frame >= num_frames_) {
    TAVO_ERROR("Frame %d is outside the track's %d frames", frame, num_frames_);
    return;
  }
  for (int c = 0; c < num_channels_; ++c) (*values)[c] = a(frame, c);
}

}  // namespace tavo
}  // namespace speech
