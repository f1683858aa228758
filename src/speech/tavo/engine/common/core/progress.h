// Progress of long loads and saves, reported through an optional callback.
//
// The callback takes (0, count, message): a message with count 0, or a tick
// of a progress bar with count 1 and no message. A non-zero result asks the
// job to stop. Without a callback nothing is reported and every call
// returns 0.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_PROGRESS_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_PROGRESS_H_

#include <string>

namespace speech {
namespace tavo {

typedef int (*ProgressCallback)(int first, int count, const char* message);

class Progress {
 public:
  Progress() = default;
  explicit Progress(ProgressCallback callback) : callback_(callback) {}

  ProgressCallback callback() const { return callback_; }

  // Calls the callback with the three values and returns its result; 0
  // without a callback.
  int Call(int first, int count, const char* message) const {
    return callback_ == nullptr ? 0 : callback_(first, count, message);
  }

  // Reports step `index` of a job of `count` steps that is worth `ticks`
  // ticks of the bar, showing `message` on every `every`-th step. A job of
  // fewer steps than ticks advances the bar by the whole quotient per step;
  // a longer one by one tick on every ceil(count / ticks)-th step. Returns
  // non-zero when the callback asks the job to stop. `every`, `count` and
  // `ticks` must be at least 1; otherwise nothing is reported and the result
  // is 0.
  int IncrementFracMessage(const std::string& message, int index, int count,
                           int every, int ticks) const;

 private:
  ProgressCallback callback_ = nullptr;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_PROGRESS_H_
