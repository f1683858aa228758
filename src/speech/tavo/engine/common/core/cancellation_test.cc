/*
 * Checks three things: the installed flag is visible only on its own thread, nested scopes restore
 * the outer flag, and a flag set from another thread ends a polling loop.
 */
#include "speech/tavo/engine/common/core/cancellation.h"

#include <atomic>
#include <thread>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

TEST(CancellationTest, TheInstalledFlagIsSeenOnItsThreadOnly) {
  EXPECT_FALSE(SynthesisCancelled()) << "no flag installed";
  std::atomic<bool> outer{false};
  std::atomic<bool> inner{true};
  {
    ScopedCancellationFlag scope(&outer);
    EXPECT_FALSE(SynthesisCancelled());
    {
      ScopedCancellationFlag nested(&inner);
      EXPECT_TRUE(SynthesisCancelled());
      bool seen_elsewhere = true;
      // current_flag is thread_local, so the new thread starts with null and reports false even
      // though `inner` is set.
      std::thread other([&] { seen_elsewhere = SynthesisCancelled(); });
      other.join();
      EXPECT_FALSE(seen_elsewhere) << "another thread has no flag";
    }
    // Leaving `nested` put `outer` back. `outer` is still false, so nothing is cancelled until it
    // is stored true below.
    EXPECT_FALSE(SynthesisCancelled()) << "the outer flag is back";
    outer.store(true);
    EXPECT_TRUE(SynthesisCancelled());
  }
  EXPECT_FALSE(SynthesisCancelled());
}

TEST(CancellationTest, AFlagSetOnAnotherThreadStopsALoop) {
  std::atomic<bool> flag{false};
  // The main thread waits on this until the worker has done at least one round. That wait is what
  // makes `rounds > 0` certain.
  std::atomic<bool> looping{false};
  long rounds = 0;
  std::thread worker([&] {
    ScopedCancellationFlag scope(&flag);
    while (!SynthesisCancelled()) {
      ++rounds;
      looping.store(true);
    }
  });
  while (!looping.load()) std::this_thread::yield();
  // The worker's relaxed load sees this store eventually, ends the loop, and lets join return.
  flag.store(true);
  worker.join();
  EXPECT_GT(rounds, 0);
}

}  // namespace
}  // namespace tavo
}  // namespace speech
