/*
 * Tests the log layout by capturing the standard streams and splitting what was written into
 * entries. StampLength and SplitEntries check each entry's time stamp and return the text after
 * it. The tests then compare the severity letter, path, line and message, and check that lines
 * from different threads stay whole.
 */
#include "speech/client/synthesis_service/logging.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

// The length of a time stamp ("Tue Mar  4 09:05:01 2025\n") at the start of
// `text`, or 0 when there is none.
size_t StampLength(const char* text) {
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  char day[4] = {};
  char month[4] = {};
  int mday, hour, minute, second, year;
  int length = 0;
  // %3c reads three characters without a terminator into arrays zeroed for strstr. %n must report
  // 24 characters, the stamp without its newline, and 25 is returned to include the newline.
  if (sscanf(text, "%3c %3c%3d %2d:%2d:%2d %4d%n", day, month, &mday, &hour,
             &minute, &second, &year, &length) != 7 ||
      length != 24 || text[24] != '\n') {
    return 0;
  }
  if (strstr(kDays, day) == nullptr || strstr(kMonths, month) == nullptr) {
    return 0;
  }
  // Checks the fixed space after the day name and the colons of the time.
  if (text[3] != ' ' || text[7] == '\0' || text[13] != ':' || text[16] != ':') {
    return 0;
  }
  return 25;
}

// Splits service log output into entries, checking each one's stamp and
// the text that follows up to its line end; false when anything is off.
bool SplitEntries(const std::string& output, std::vector<std::string>* rest) {
  size_t at = 0;
  while (at < output.size()) {
    size_t stamp = StampLength(output.c_str() + at);
    if (stamp == 0) return false;
    // The rest of the entry runs from after the stamp to the next newline.
    size_t end = output.find('\n', at + stamp);
    if (end == std::string::npos) return false;
    rest->push_back(output.substr(at + stamp, end - at - stamp));
    at = end + 1;
  }
  return true;
}

TEST(LoggingTest, TimeStampLayout) {
  struct tm time = {};
  time.tm_wday = 2;
  time.tm_mon = 2;
  time.tm_mday = 4;
  time.tm_hour = 9;
  time.tm_min = 5;
  time.tm_sec = 1;
  time.tm_year = 125;
  // tm_wday 2 and tm_mon 2 give Tue and Mar, tm_year 125 gives 2025, and day 4 is padded.
  EXPECT_EQ(FormatLogTimeStamp(time), "Tue Mar  4 09:05:01 2025\n");
  time.tm_mday = 28;
  time.tm_mon = 11;
  time.tm_wday = 0;
  // A two-digit day leaves one space.
  EXPECT_EQ(FormatLogTimeStamp(time), "Sun Dec 28 09:05:01 2025\n");
}

TEST(LoggingTest, SeverityPicksLetterAndStream) {
  struct Case {
    LogSeverity severity;
    const char* letter;
    bool to_stderr;
  };
  const Case cases[] = {
      {kInfo, "I", false}, {kWarning, "W", true}, {kError, "E", true}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int line = __LINE__ + 1;
    // The temporary is written when this statement ends, before the capture is read.
    LoggingMessage(c.severity, "speech/client/x", line).stream() << "hi " << 5;
    std::cout.flush();
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    const std::string& written = c.to_stderr ? err : out;
    // Nothing may reach the stream that the severity does not choose.
    EXPECT_TRUE((c.to_stderr ? out : err).empty()) << c.letter;
    std::vector<std::string> entries;
    ASSERT_TRUE(SplitEntries(written, &entries)) << written;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], std::string(" ") + c.letter + ": speech/client/x:" +
                              std::to_string(line) + ": hi 5");
  }
}

TEST(LoggingTest, MacroNamesTheLine) {
  testing::internal::CaptureStderr();
  // __LINE__ inside TTS_LOG expands on the next line, so the entry must name that line.
  const int line = __LINE__ + 1;
  TTS_LOG(kError, "speech/client/synthesis_service/tts_service") << "boom";
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" E: speech/client/synthesis_service/tts_service:" +
                     std::to_string(line) + ": boom\n"),
            std::string::npos)
      << err;
}

TEST(LoggingTest, LinesOfThreadsDoNotInterleave) {
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        // 200 lines in all, 50 from each of 4 threads.
        TTS_LOG(kWarning, "f") << "thread " << t << " line " << i;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> entries;
  ASSERT_TRUE(SplitEntries(err, &entries));
  ASSERT_EQ(entries.size(), 200u);
  for (const std::string& entry : entries) {
    int thread = -1;
    int line = -1;
    int number = -1;
    int length = 0;
    ASSERT_EQ(sscanf(entry.c_str(), " W: f:%d: thread %d line %d%n", &line,
                     &thread, &number, &length),
              3)
        << entry;
    // A %n equal to the entry's length means the entry is one whole line, with no text from
    // another thread's line in it.
    EXPECT_EQ(static_cast<size_t>(length), entry.size()) << entry;
  }
}

}  // namespace
}  // namespace speech_client_synthesis_service
