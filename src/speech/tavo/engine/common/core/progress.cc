/*
 * Turns one step of a job into callbacks: a message on every `every`-th index and ticks spread so
 * that the job's steps add up to about `ticks`.
 */
#include "speech/tavo/engine/common/core/progress.h"

#include <cmath>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

int Progress::IncrementFracMessage(const std::string& message, int index,
                                   int count, int every, int ticks) const {
  if (every < 1 || count < 1 || ticks < 1) {
    TAVO_ERROR(
        "Progress of step %d: every %d, count %d and ticks %d must be "
        "at least 1",
        index, every, count, ticks);
    return 0;
  }
  if (index % every == 0) Call(0, 0, message.c_str());

  const float steps_per_tick =
      static_cast<float>(count) / static_cast<float>(ticks);
  if (steps_per_tick < 1 && callback_ != nullptr) {
    // Each step is worth several ticks.
    const int k = static_cast<int>(1.0 / static_cast<double>(steps_per_tick));
    int result = 0;
    for (int i = 0; i < k; ++i) {
      const int r = Call(0, 1, nullptr);
      if (r != 0) result = r;
    }
    return result;
  }
  // E.g. count 1001, ticks 500: 2.002 rounds up to 3, so there is a tick on every third index.
  const int k = static_cast<int>(std::ceil(steps_per_tick));
  if (index % k == 0) return Call(0, 1, nullptr);
  return 0;
}

}  // namespace tavo
}  // namespace speech
