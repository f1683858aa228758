#include "speech/client/synthesis_service/release_queue.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

// Counts its destruction and notes the thread it ran on; with `hold` it
// first says it started and waits until `hold` is cleared.
struct Tracked {
  ~Tracked() {
    if (hold != nullptr) {
      started->store(true);
      while (hold->load()) std::this_thread::yield();
    }
    *destroyed_on = std::this_thread::get_id();
    destroyed->fetch_add(1);
  }
  std::atomic<int>* destroyed = nullptr;
  std::thread::id* destroyed_on = nullptr;
  std::atomic<bool>* hold = nullptr;
  std::atomic<bool>* started = nullptr;
};

class ReleaseQueueTest : public ::testing::Test {
 protected:
  std::unique_ptr<Tracked> Make(std::thread::id* destroyed_on,
                                bool held = false) {
    std::unique_ptr<Tracked> t(new Tracked);
    t->destroyed = &destroyed_;
    t->destroyed_on = destroyed_on;
    if (held) {
      t->hold = &hold_;
      t->started = &started_;
    }
    return t;
  }

  Threading threading_;
  std::atomic<int> destroyed_{0};
  std::atomic<bool> hold_{true};
  std::atomic<bool> started_{false};
};

// The caller goes on while an object is destroyed and while a second
// waits; a third finds both places taken and is destroyed in the caller,
// so that no more than two are ever held.
TEST_F(ReleaseQueueTest, DestroysOffTheCallerAndHoldsAtMostTwo) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id first, second, third;
  ReleaseQueue queue(&threading_);
  queue.Release(Make(&first, true));
  while (!started_.load()) std::this_thread::yield();
  queue.Release(Make(&second));
  EXPECT_EQ(destroyed_.load(), 0);
  queue.Release(Make(&third));
  EXPECT_EQ(destroyed_.load(), 1);
  EXPECT_EQ(third, caller);
  queue.Release(std::unique_ptr<Tracked>());  // nothing to do
  hold_.store(false);
  queue.WaitUntilEmpty();
  EXPECT_EQ(destroyed_.load(), 3);
  EXPECT_NE(first, caller);
  EXPECT_NE(second, caller);
}

// Whatever still waits when the queue goes is destroyed, none twice.
TEST_F(ReleaseQueueTest, TheDestructorDestroysWhatWaits) {
  std::thread::id first, second;
  std::thread clear_hold;
  {
    ReleaseQueue queue(&threading_);
    queue.Release(Make(&first, true));
    while (!started_.load()) std::this_thread::yield();
    queue.Release(Make(&second));
    clear_hold = std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      hold_.store(false);
    });
  }
  clear_hold.join();
  EXPECT_EQ(destroyed_.load(), 2);
}

}  // namespace
}  // namespace speech_client_synthesis_service
