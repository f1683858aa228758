/*
 * Tests the deadline arithmetic against a table, a timed wait that runs out or is ended by a
 * signal, the sleep, and four threads that share a counter under one mutex and are each joined
 * twice.
 */
#include "speech/client/synthesis_service/threading.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                               start)
      .count();
}

TEST(DeadlineAfterTest, Table) {
  struct Case {
    long seconds;       // NOLINT
    long microseconds;  // NOLINT
    int milliseconds;
    long want_seconds;      // NOLINT
    long want_nanoseconds;  // NOLINT
  };
  const Case cases[] = {
      {100, 999500, 1, 101, 500000}, {100, 0, 92, 100, 92000000},
      {100, 500000, 1500, 102, 0},   {100, 250, 0, 100, 250000},
      {100, 0, 3000000, 3100, 0},  // longer than 32 bits of microseconds
  };
  for (const Case& c : cases) {
    struct timeval now = {c.seconds, c.microseconds};
    struct timespec deadline = DeadlineAfter(now, c.milliseconds);
    EXPECT_EQ(deadline.tv_sec, c.want_seconds) << c.milliseconds;
    EXPECT_EQ(deadline.tv_nsec, c.want_nanoseconds) << c.milliseconds;
  }
}

TEST(ThreadingTest, TimedWaitEndsAtItsDeadlineOrAtASignal) {
  Threading threading;
  std::unique_ptr<Mutex> mutex(threading.CreateMutex());
  std::unique_ptr<CondVar> cond_var(threading.CreateCondVar());

  mutex->Lock();
  Clock::time_point start = Clock::now();
  cond_var->WaitWithTimeout(mutex.get(), 92);
  int64_t waited = MillisecondsSince(start);
  mutex->Unlock();  // held again on return
  // Slightly under 92 ms, since the deadline follows the wall clock while the test measures the
  // steady clock.
  EXPECT_GE(waited, 85);

  std::atomic<bool> signalled{false};
  bool seen = false;
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    mutex->Lock();
    signalled = true;
    cond_var->Signal();
    mutex->Unlock();
  });
  start = Clock::now();
  mutex->Lock();
  while (!signalled) cond_var->WaitWithTimeout(mutex.get(), 10000);
  seen = signalled;
  mutex->Unlock();
  signaller.join();
  EXPECT_TRUE(seen);
  // Well under the 10000 ms timeout, so the signal rather than the timeout ended the wait.
  EXPECT_LT(MillisecondsSince(start), 5000);
}

TEST(ThreadingTest, SleepLastsItsTime) {
  Threading threading;
  Clock::time_point start = Clock::now();
  threading.ThreadSleepMilliseconds(10);
  EXPECT_GE(MillisecondsSince(start), 10);
}

class Counter : public Runnable {
 public:
  Counter(Mutex* mutex, int* value) : mutex_(mutex), value_(value) {}
  void Run() override {
    for (int i = 0; i < 1000; ++i) {
      // Each increment is locked, so four threads reach exactly 4000 only if the mutex excludes
      // them.
      ScopedLock lock(mutex_);
      ++*value_;
    }
  }

 private:
  Mutex* mutex_;
  int* value_;
};

TEST(ThreadingTest, ThreadsRunAndJoin) {
  Threading threading;
  std::unique_ptr<Mutex> mutex(threading.CreateMutex());
  int value = 0;
  // One Counter serves all four threads; Run touches only value, under the mutex.
  Counter counter(mutex.get(), &value);
  std::unique_ptr<Thread> threads[4];
  for (auto& thread : threads) {
    thread.reset(threading.StartJoinableThread(&counter));
    ASSERT_NE(thread, nullptr);
  }
  for (auto& thread : threads) {
    thread->Join();
    thread->Join();  // a second join does nothing
  }
  EXPECT_EQ(value, 4000);
}

}  // namespace
}  // namespace speech_client_synthesis_service
