// The main thread's event loop of the in-process host: a queue of tasks,
// each due at a point in time, run one after the other on the thread that
// created the loop. Tasks may be posted from any thread.

#ifndef QX_MAIN_LOOP_H_
#define QX_MAIN_LOOP_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace qx {

class MainLoop {
 public:
  // Binds the loop to the calling thread, which becomes the main thread.
  MainLoop();

  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  bool IsMainThread() const;

  // Queues `task` to run on the main thread after at least `delay_ms`.
  // Tasks due at the same time run in the order they were posted.
  void Post(std::function<void()> task, int64_t delay_ms = 0);

  // The run calls below must be made on the main thread; elsewhere they
  // run nothing and return at once.

  // Runs every task that is due now, including tasks they post that are
  // due at once; returns how many ran.
  int RunUntilIdle();
  // Runs tasks as they fall due until `done` returns true (checked between
  // tasks and at least every few milliseconds) or `timeout_ms` has passed;
  // returns the last value of `done`.
  bool RunUntil(const std::function<bool()>& done, int64_t timeout_ms);
  // Runs tasks as they fall due for `ms` milliseconds.
  void RunFor(int64_t ms);
  // Runs tasks until Quit is called (from any thread or a task).
  void Run();
  void Quit();

  // Tasks queued and not yet run.
  size_t pending_tasks() const;

 private:
  typedef std::chrono::steady_clock Clock;

  struct Task {
    Clock::time_point due;
    uint64_t sequence;
    std::function<void()> run;
  };
  struct Later {
    bool operator()(const Task& a, const Task& b) const {
      if (a.due != b.due) return a.due > b.due;
      return a.sequence > b.sequence;
    }
  };

  // Waits until a task is due or `until` has passed (or, with
  // `stop_on_quit`, Quit was called), then runs one due task; true when one
  // ran.
  bool RunOneTask(Clock::time_point until, bool stop_on_quit);

  const std::thread::id main_thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::priority_queue<Task, std::vector<Task>, Later> tasks_;
  uint64_t next_sequence_ = 0;
  bool quit_ = false;
};

}  // namespace qx

#endif  // QX_MAIN_LOOP_H_
