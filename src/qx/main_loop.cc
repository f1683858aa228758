/*
 * Runs posted tasks on the thread that built the loop, ordered by due time and then by posting
 * order. A mutex guards the priority queue, and Post and Quit signal a condition variable. Every
 * run call goes through RunOneTask, which sleeps until the earliest task is due, its own limit
 * passes or a signal arrives. It then runs at most one task with the lock released, so tasks can
 * post more tasks or call Quit.
 */
#include "qx/main_loop.h"

#include <utility>

namespace qx {
namespace {

// How often RunUntil looks at its condition while no task is due.
constexpr std::chrono::milliseconds kPollInterval(2);

}  // namespace

MainLoop::MainLoop() : main_thread_(std::this_thread::get_id()) {}

bool MainLoop::IsMainThread() const {
  return std::this_thread::get_id() == main_thread_;
}

void MainLoop::Post(std::function<void()> task, int64_t delay_ms) {
  if (delay_ms < 0) delay_ms = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push(Task{Clock::now() + std::chrono::milliseconds(delay_ms),
                     next_sequence_++, std::move(task)});
  }
  wake_.notify_all();
}

// The loop waits again after each wake-up because a wake may be spurious or brought by a task that
// is not due yet. Only Run passes stop_on_quit.
bool MainLoop::RunOneTask(Clock::time_point until, bool stop_on_quit) {
  std::function<void()> run;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (stop_on_quit && quit_) return false;
      Clock::time_point now = Clock::now();
      if (!tasks_.empty() && tasks_.top().due <= now) break;
      if (now >= until) return false;
      Clock::time_point wake_at = until;
      if (!tasks_.empty() && tasks_.top().due < wake_at) {
        wake_at = tasks_.top().due;
      }
      wake_.wait_until(lock, wake_at);
    }
    // The queue only hands out const references; the task is moved out
    // just before it is popped.
    run = std::move(const_cast<Task&>(tasks_.top()).run);
    tasks_.pop();
  }
  // The task runs after the lock is released. Otherwise a task calling Post would block on the
  // mutex it already holds.
  run();
  return true;
}

int MainLoop::RunUntilIdle() {
  if (!IsMainThread()) return 0;
  int count = 0;
  while (RunOneTask(Clock::now(), false)) ++count;
  return count;
}

bool MainLoop::RunUntil(const std::function<bool()>& done, int64_t timeout_ms) {
  if (!IsMainThread()) return done();
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    // Each wait is capped at kPollInterval, so done is checked every few milliseconds even when no
    // task arrives, for example when another thread sets it.
    Clock::time_point until = now + kPollInterval;
    if (until > deadline) until = deadline;
    RunOneTask(until, false);
  }
}

void MainLoop::RunFor(int64_t ms) {
  if (!IsMainThread()) return;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) RunOneTask(deadline, false);
}

void MainLoop::Run() {
  if (!IsMainThread()) return;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) {
        // Clearing the flag lets a later Run start afresh. A Quit made before Run is called makes
        // that Run return at once.
        quit_ = false;
        return;
      }
    }
    // The hour is only an upper bound on one wait. Post and Quit wake it sooner.
    RunOneTask(Clock::now() + std::chrono::hours(1), true);
  }
}

void MainLoop::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

size_t MainLoop::pending_tasks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tasks_.size();
}

}  // namespace qx
