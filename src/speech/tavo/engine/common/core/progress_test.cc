#include "speech/tavo/engine/common/core/progress.h"

#include <cstdio>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

struct Call {
  int first;
  int count;
  std::string message;  // "<none>" for a null message.
  bool operator==(const Call& o) const {
    return first == o.first && count == o.count && message == o.message;
  }
};

std::vector<Call> calls;
// Results of successive calls; 0 once they run out.
std::vector<int> results;

int Record(int first, int count, const char* message) {
  calls.push_back({first, count, message != nullptr ? message : "<none>"});
  const size_t n = calls.size() - 1;
  // n is this call's position; past the end of results the answer is 0, so an empty list never
  // asks to stop.
  return n < results.size() ? results[n] : 0;
}

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    results.clear();
  }
};

const Call kTick = {0, 1, "<none>"};
Call Message(const std::string& text) { return {0, 0, text}; }

TEST_F(ProgressTest, WithoutCallbackNothingIsReported) {
  const Progress progress;
  EXPECT_EQ(progress.Call(0, 1000, nullptr), 0);
  for (int index : {0, 1, 100, 250}) {
    EXPECT_EQ(progress.IncrementFracMessage("m", index, 1, 1, 50), 0);
    EXPECT_EQ(progress.IncrementFracMessage("m", index, 1000, 100, 500), 0);
    EXPECT_EQ(progress.IncrementFracMessage("m", index, 120, 1, 500), 0);
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(ProgressTest, MessagesAndTicks) {
  struct Case {
    const char* name;
    int index, count, every, ticks;
    int message_calls;
    int tick_calls;
  };
  // E.g. 1000 steps over 500 ticks give 2 steps per tick, so even index 250 ticks while 251 gets
  // nothing; with as many steps as ticks, every index ticks.
  const Case cases[] = {
      {"one step of 50 ticks", 1, 1, 1, 50, 1, 50},
      {"120 steps of 500 ticks: 4 per step", 7, 120, 100, 500, 0, 4},
      {"1000 steps of 500 ticks, odd index", 250, 1000, 100, 500, 0, 1},
      {"message and tick", 200, 1000, 100, 500, 1, 1},
      {"neither", 251, 1000, 100, 500, 0, 0},
      {"1001 steps of 500 ticks: every third", 3, 1001, 100, 500, 0, 1},
      {"1001 steps, index 4", 4, 1001, 100, 500, 0, 0},
      {"as many steps as ticks", 5, 500, 2, 500, 0, 1},
      // 100 / 500 in float is just above 0.2, so a step is worth 4 ticks.
      {"100 steps of 500 ticks", 1, 100, 1000, 500, 0, 4},
  };
  for (const Case& c : cases) {
    calls.clear();
    const Progress progress(Record);
    EXPECT_EQ(progress.IncrementFracMessage("Loading unit 9", c.index, c.count,
                                            c.every, c.ticks),
              0)
        << c.name;
    // Messages come before ticks because the message call is made first.
    std::vector<Call> expected(c.message_calls, Message("Loading unit 9"));
    expected.insert(expected.end(), c.tick_calls, kTick);
    EXPECT_EQ(calls, expected) << c.name;
  }
}

TEST_F(ProgressTest, CallbackAsksToStop) {
  const Progress progress(Record);
  // The message and all 50 ticks answer 1, yet every tick is still made and 1 is returned.
  results.assign(51, 1);
  EXPECT_EQ(progress.IncrementFracMessage("Saving voice: units", 1, 1, 1, 50),
            1);
  std::vector<Call> expected = {Message("Saving voice: units")};
  expected.insert(expected.end(), 50, kTick);
  EXPECT_EQ(calls, expected);

  // Every tick is made; the last non-zero result is returned.
  calls.clear();
  results = {0, 7, 3, 0};
  // Index 1 is no multiple of 1000, so all four calls are ticks, answered 0, 7, 3 and 0.
  EXPECT_EQ(progress.IncrementFracMessage("m", 1, 120, 1000, 500), 3);
  EXPECT_EQ(calls.size(), 4u);

  // The message's result is not used.
  calls.clear();
  results = {9, 0};
  // The message gets 9 but index 0 is even with 2 steps per tick, so the tick's 0 is returned.
  EXPECT_EQ(progress.IncrementFracMessage("m", 0, 1000, 1, 500), 0);
  EXPECT_EQ(calls, (std::vector<Call>{Message("m"), kTick}));
}

TEST_F(ProgressTest, ArgumentsOutsideTheContractReportNothing) {
  const Progress progress(Record);
  // The error line is read from captured stdout.
  testing::internal::CaptureStdout();
  // Each call breaks one rule: every 0, count 0, then ticks 0.
  EXPECT_EQ(progress.IncrementFracMessage("m", 1, 10, 0, 5), 0);
  EXPECT_EQ(progress.IncrementFracMessage("m", 1, 0, 1, 5), 0);
  EXPECT_EQ(progress.IncrementFracMessage("m", 1, 10, 1, 0), 0);
  fflush(stdout);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              ::testing::HasSubstr("must be at least 1"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ProgressTest, DirectCalls) {
  const Progress progress(Record);
  results = {0, 5};
  EXPECT_EQ(progress.Call(0, 1000, nullptr), 0);
  EXPECT_EQ(progress.Call(0, 1, nullptr), 5);
  // Call passes its arguments through unchanged, the count of 1000 included.
  EXPECT_EQ(calls, (std::vector<Call>{{0, 1000, "<none>"}, kTick}));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
