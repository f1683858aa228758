/*
 * Checks the logger's stdout form for each level, the quiet filtering, the cut of long messages,
 * the call-site prefix, the abort on Fatal and the callback path. Stdout tests run first because
 * the last test installs a callback that stays for the rest of the process. The Fatal cases run
 * inside death tests, whose statements execute in a child process, so the callbacks they set do
 * not reach the parent.
 */
#include "speech/tavo/engine/common/core/logger.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace tavo {
namespace {

// Copies are kept because the callback's message lives only for the call.
struct Received {
  LogLevel level;
  std::string component;
  std::string message;
};
// Points at the test's own vector, and must be set before Record is installed.
std::vector<Received>* received = nullptr;

void Record(LogLevel level, const char* component, const char* message) {
  received->push_back({level, component, message});
}

// The logger writes through C stdio, so stdout is flushed before the capture is read back.
std::string CaptureStdout(void (*body)()) {
  testing::internal::CaptureStdout();
  body();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Runs without a callback; the callback tests come later in this file and
// install one for the rest of the process (nothing removes it).
TEST(LoggerStdoutTest, LevelsAndForms) {
  struct Case {
    const char* name;
    void (*body)();
    const char* expected;
  };
  // Each case names its body, and an empty expectation means the message is dropped while quiet.
  const Case cases[] = {
      {"info", [] { Logger::Info("a"); }, "2 a\n"},
      {"warn", [] { Logger::Warn("x=%d", 5); }, "3 x=5\n"},
      {"error", [] { Logger::Error("%s", "e"); }, "4 e\n"},
      {"verbatim", [] { Logger::Verbatim("a"); }, "a"},
      {"printf level 0 is dropped",
       [] { Logger::printf(LogLevel::Verbatim, "a"); }, ""},
      {"printf debug is dropped", [] { Logger::printf(LogLevel::Debug, "a"); },
       ""},
      {"printf warn", [] { Logger::printf(LogLevel::Warn, "w"); }, "3 w\n"},
      {"debug is dropped", [] { Logger::Debug("a"); }, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureStdout(c.body), c.expected) << c.name;
  }
}

TEST(LoggerStdoutTest, CallSiteMacroPrefixesBaseNameAndLine) {
  // The macro expands __LINE__ on the following line, so the expected number is one more.
  const int line = __LINE__ + 1;
  std::string out = CaptureStdout([] { TAVO_WARN("over %s", "boundary"); });
  EXPECT_EQ(out,
            "3 [logger_test.cc:" + std::to_string(line) + "] over boundary\n");
}

TEST(LoggerStdoutTest, LongMessagesAreCut) {
  std::string out = CaptureStdout([] {
    std::string text(5000, 'x');
    Logger::Info("%s", text.c_str());
  });
  // 4095 characters, one byte of the 4096 buffer being the terminator.
  EXPECT_EQ(out, "2 " + std::string(4095, 'x') + "\n");
}

TEST(LoggerTest, SourceBaseName) {
  EXPECT_STREQ(logger_internal::SourceBaseName(
                   "./speech/tavo/engine/common/core/bit_vector-inl"),
               "bit_vector-inl");
  EXPECT_STREQ(logger_internal::SourceBaseName("abc"), "abc");
  EXPECT_STREQ(logger_internal::SourceBaseName("a/b/"), "a/b/");
  EXPECT_STREQ(logger_internal::SourceBaseName("/x"), "x");
  EXPECT_STREQ(logger_internal::SourceBaseName(""), "");
}

TEST(LoggerDeathTest, FatalWithoutCallbackPrintsAndAborts) {
  // The child sends its stdout to stderr so that the line can be matched.
  EXPECT_DEATH(
      {
        dup2(2, 1);
        Logger::Fatal("[%s:%d] Out of range in bitvector set ( %d >= %d )",
                      "bit_vector-inl", 27, 40, 32);
      },
      "5 \\[bit_vector-inl:27\\] Out of range in bitvector set \\( 40 >= 32 "
      "\\)");
}

// Writes to stderr so that the death test can see what reached the callback before the abort.
void FatalCallback(LogLevel level, const char* component, const char* message) {
  fprintf(stderr, "callback %d %s %s\n", static_cast<int>(level), component,
          message);
}

TEST(LoggerDeathTest, FatalCallsTheCallbackThenAborts) {
  EXPECT_DEATH(
      {
        Logger::Instance().SetCallback(FatalCallback);
        Logger::Fatal("bad %d", 1);
      },
      "callback 5 tavo bad 1");
  // printf at level Fatal passes the quiet filter, since Fatal is above Info, and still aborts.
  EXPECT_DEATH(
      {
        Logger::Instance().SetCallback(FatalCallback);
        Logger::printf(LogLevel::Fatal, "via printf");
      },
      "callback 5 tavo via printf");
}

TEST(LoggerCallbackTest, CallbackReceivesEverythingAndNothingIsPrinted) {
  std::vector<Received> got;
  received = &got;
  // Stays installed afterwards; no later code removes it.
  Logger::Instance().SetCallback(Record);
  std::string out = CaptureStdout([] {
    Logger::Warn("w %d", 3);
    Logger::Verbatim("v");
    // This Debug call and the printf at Debug level on the next line are dropped by the quiet flag
    // before they reach the callback, which is why only three messages arrive.
    Logger::Debug("dropped");
    Logger::printf(LogLevel::Debug, "dropped");
    Logger::Error("%s", std::string(5000, 'y').c_str());
  });
  EXPECT_EQ(out, "");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].level, LogLevel::Warn);
  EXPECT_EQ(got[0].component, "tavo");
  EXPECT_EQ(got[0].message, "w 3");
  EXPECT_EQ(got[1].level, LogLevel::Verbatim);
  EXPECT_EQ(got[1].message, "v");
  // The callback gets the same 4095-character cut as stdout.
  EXPECT_EQ(got[2].message, std::string(4095, 'y'));
}

}  // namespace
}  // namespace tavo
}  // namespace speech
