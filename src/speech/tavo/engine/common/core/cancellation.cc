/*
 * Keeps one cancellation-flag pointer per thread. A scoped object installs a flag and restores the
 * one it replaced, so scopes can nest and each thread polls only its own flag.
 */
#include "speech/tavo/engine/common/core/cancellation.h"

namespace speech {
namespace tavo {
namespace {

// Null means nothing is installed on this thread, so polls report not cancelled.
thread_local const std::atomic<bool>* current_flag = nullptr;

}  // namespace

bool SynthesisCancelled() {
  const std::atomic<bool>* flag = current_flag;
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// Remembers the replaced pointer before overwriting it, so the destructor can restore it.
ScopedCancellationFlag::ScopedCancellationFlag(const std::atomic<bool>* flag)
    : previous_(current_flag) {
  current_flag = flag;
}

ScopedCancellationFlag::~ScopedCancellationFlag() { current_flag = previous_; }

}  // namespace tavo
}  // namespace speech
