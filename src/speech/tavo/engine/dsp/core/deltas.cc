/*
 * Builds the static, delta and delta-delta channels of a track. Every output channel is first
 * computed into a scratch buffer, and only then is the track resized and the buffer copied back.
 * This order matters because each frame's outputs read neighbouring frames, which must still hold
 * their input values.
 */
#include "speech/tavo/engine/dsp/core/deltas.h"

#include <cstddef>

namespace speech {
namespace tavo {
namespace dsp {

constexpr float Deltas::kMissing;

Deltas::Deltas() : windows_{{1.0f}, {-0.5f, 0.0f, 0.5f}, {1.0f, -2.0f, 1.0f}} {}

void Deltas::Apply(Track& track) const {
  const int frames = track.num_frames();
  const int channels = track.num_channels();
  const int windows = static_cast<int>(windows_.size());
  // result[(t * windows + d) * channels + c].
  std::vector<float> result(static_cast<size_t>(frames) * windows * channels,
                            0.0f);
  for (int d = 0; d < windows; ++d) {
    const std::vector<float>& window = windows_[d];
    // Half width of a centred window: 0 for the static window, 1 for the two three-tap windows.
    const int h = static_cast<int>(window.size()) / 2;
    for (int t = 0; t < frames; ++t) {
      for (int c = 0; c < channels; ++c) {
        float sum = 0;
        bool missing = false;
        for (int m = 0; m <= 2 * h; ++m) {
          // For t = 0 the delta window's first tap falls at s = -1 and is skipped, so the delta of
          // frame 0 is just 0.5 x[1].
          const int s = t + m - h;
          if (s < 0 || s >= frames) continue;
          const float value = track.a(s, c);
          // Checked before the weight is applied, so even the zero centre tap of the delta window
          // makes the result missing.
          if (value == kMissing) {
            missing = true;
            break;
          }
          sum += window[m] * value;
        }
        result[(static_cast<size_t>(t) * windows + d) * channels + c] =
            missing ? kMissing : sum;
      }
    }
  }
  // The frame count stays, so resizing keeps times and voicing bits.
  track.resize(frames, windows * channels);
  for (int t = 0; t < frames; ++t) {
    for (int k = 0; k < windows * channels; ++k) {
      track.a(t, k) = result[static_cast<size_t>(t) * windows * channels + k];
    }
  }
}

}  // namespace dsp
}  // namespace tavo
}  // namespace speech
