// Dynamic features of a frame track: for every channel, the static value,
// the first difference (delta) and the second difference (delta-delta) over
// neighbouring frames with fixed regression windows.

#ifndef SPEECH_TAVO_ENGINE_DSP_CORE_DELTAS_H_
#define SPEECH_TAVO_ENGINE_DSP_CORE_DELTAS_H_

#include <vector>

#include "speech/tavo/engine/ling_arch/track.h"

namespace speech {
namespace tavo {
namespace dsp {

class Deltas {
 public:
  // The marker of a missing value; it spreads to every result whose window
  // touches it.
  static constexpr float kMissing = -1.0e10f;

  // Windows: static (1), delta (-0.5, 0, 0.5), delta-delta (1, -2, 1).
  Deltas();

  // Replaces the track's C channels by 3C: channels 0 ... C-1 static,
  // C ... 2C-1 deltas, 2C ... 3C-1 delta-deltas. Frames outside the track
  // count as nothing (the sums are not renormalised). Frame times, voicing
  // and frame shift are kept.
  void Apply(Track& track) const;

 private:
  std::vector<std::vector<float> > windows_;
};

}  // namespace dsp
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_DSP_CORE_DELTAS_H_
