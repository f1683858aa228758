/*
 * Checks the main loop: that due tasks run in order of due time and then posting order, and that
 * tasks from any thread run only on the creating thread. It also checks that tasks posted by tasks
 * run in the same pass, that RunUntil gives up at its timeout or sees a change made by another
 * thread, and that Quit from another thread ends Run.
 */
#include "qx/main_loop.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace qx {
namespace {

TEST(MainLoopTest, TasksRunOnTheMainThreadInDueOrder) {
  MainLoop loop;
  std::vector<std::string> order;
  bool all_on_main = true;
  auto record = [&](const char* name) {
    return [&, name] {
      all_on_main = all_on_main && loop.IsMainThread();
      order.push_back(name);
    };
  };
  // The 500 ms delay keeps this task out of RunUntilIdle, which runs only what is due now, so it
  // ends up last.
  loop.Post(record("later"), 500);
  loop.Post(record("first"));
  std::thread other([&] {
    EXPECT_FALSE(loop.IsMainThread());
    loop.Post(record("from other thread"));
  });
  other.join();
  loop.Post(record("third"));

  EXPECT_EQ(loop.RunUntilIdle(), 3);  // the delayed task is not due yet
  EXPECT_EQ(order,
            (std::vector<std::string>{"first", "from other thread", "third"}));
  EXPECT_TRUE(loop.RunUntil([&] { return order.size() == 4; }, 2000));
  EXPECT_EQ(order.back(), "later");
  EXPECT_TRUE(all_on_main);
}

TEST(MainLoopTest, TasksPostedByTasksRunInTheSamePass) {
  MainLoop loop;
  int runs = 0;
  loop.Post([&] {
    ++runs;
    loop.Post([&] { ++runs; });
  });
  EXPECT_EQ(loop.RunUntilIdle(), 2);
  EXPECT_EQ(runs, 2);
}

TEST(MainLoopTest, RunUntilGivesUpAtItsTimeout) {
  MainLoop loop;
  auto start = std::chrono::steady_clock::now();
  // The condition never holds, so the call must wait the full 30 ms and then return false.
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 30));
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(30));
}

TEST(MainLoopTest, RunUntilSeesConditionsSetByOtherThreads) {
  MainLoop loop;
  std::atomic<bool> done{false};
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = true;
  });
  EXPECT_TRUE(loop.RunUntil([&] { return done.load(); }, 5000));
  other.join();
}

TEST(MainLoopTest, QuitEndsRunFromAnotherThread) {
  MainLoop loop;
  int runs = 0;
  loop.Post([&] { ++runs; });
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loop.Quit();
  });
  loop.Run();
  other.join();
  EXPECT_EQ(runs, 1);
}

// Off the main thread, RunUntilIdle runs nothing, so the task stays queued.
TEST(MainLoopTest, RunCallsOffTheMainThreadRunNothing) {
  MainLoop loop;
  int runs = 0;
  loop.Post([&] { ++runs; });
  std::thread other([&] { EXPECT_EQ(loop.RunUntilIdle(), 0); });
  other.join();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(loop.pending_tasks(), 1u);
}

}  // namespace
}  // namespace qx
