// Earcons: short sounds mixed into the output over whatever is playing.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_EARCON_MANAGER_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_EARCON_MANAGER_H_

#include <cstdint>
#include <memory>
#include <vector>

namespace speech_client_synthesis_service {

struct Earcon {
  int32_t length = 0;                // frames
  std::unique_ptr<short[]> samples;  // length × channels, interleaved
  bool playing = false;
  int32_t position = 0;  // frames already mixed
};

class EarconManager {
 public:
  EarconManager(int sample_rate, int channels)
      : sample_rate(sample_rate), channels(channels) {}
  virtual ~EarconManager() = default;

  // Adds the playing earcons' next `num_frames` frames to the buffer,
  // saturating at the 16-bit limits. The channel count must be the
  // manager's.
  void Mix(short* buffer, int num_frames, int num_channels);
  void StopAll();

  std::vector<Earcon> earcons;
  const int sample_rate;
  const int channels;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_EARCON_MANAGER_H_
