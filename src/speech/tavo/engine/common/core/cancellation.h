// Cancellation of the request the calling thread works on.
//
// The engine's caller (the service's engine wrapper) installs the flag of a
// request for the time it runs it; the flag is set from another thread to
// stop the request. The engine polls `SynthesisCancelled` between its
// modules and inside its long loops (per token, per phone, per frame) and,
// when it is set, gives up the step it is in as failed. A poll is one
// thread-local read and one relaxed atomic load.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_CANCELLATION_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_CANCELLATION_H_

#include <atomic>

namespace speech {
namespace tavo {

// True when the flag installed on this thread is set; false without one.
bool SynthesisCancelled();

// Installs `flag` (not owned; may be null) on the calling thread for its
// scope, then puts back the one it replaced.
class ScopedCancellationFlag {
 public:
  explicit ScopedCancellationFlag(const std::atomic<bool>* flag);
  ~ScopedCancellationFlag();

  ScopedCancellationFlag(const ScopedCancellationFlag&) = delete;
  ScopedCancellationFlag& operator=(const ScopedCancellationFlag&) = delete;

 private:
  const std::atomic<bool>* const previous_;
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_CANCELLATION_H_
