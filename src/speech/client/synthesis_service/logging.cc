/*
 * Builds each log line in a string stream while the TTS_LOG temporary lives, then writes it in the
 * destructor to the stream chosen by severity. The write happens under one mutex that is never
 * freed.
 */
#include "speech/client/synthesis_service/logging.h"

#include <sys/time.h>

#include <cstdio>
#include <iostream>

#include "speech/client/synthesis_service/threading.h"

namespace speech_client_synthesis_service {
namespace {

// Serialises all service log output. Made on first use and never
// destroyed, so that any thread may log until the process ends.
Mutex* LogMutex() {
  // A function-local static: the lambda runs once, and C++ makes its first-use initialisation
  // thread-safe.
  static Mutex* const log_mutex = [] {
    Threading threading;
    return threading.CreateMutex();
  }();
  return log_mutex;
}

// Makes the lock before any thread can log.
const bool log_mutex_made = LogMutex() != nullptr;

}  // namespace

std::string FormatLogTimeStamp(const struct tm& local_time) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // An out-of-range day or month falls back to 0, so the name tables are never overrun.
  const int day = local_time.tm_wday >= 0 && local_time.tm_wday < 7
                      ? local_time.tm_wday
                      : 0;
  const int month =
      local_time.tm_mon >= 0 && local_time.tm_mon < 12 ? local_time.tm_mon : 0;
  char text[64];
  // %3d pads the day to three places, so 4 March gives "Mar  4". The year adds 1900 to tm_year.
  snprintf(text, sizeof(text), "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[day],
           kMonths[month], local_time.tm_mday, local_time.tm_hour,
           local_time.tm_min, local_time.tm_sec, 1900 + local_time.tm_year);
  return text;
}

LoggingMessage::LoggingMessage(LogSeverity severity, const char* file, int line)
    : target_(severity == kInfo ? &std::cout : &std::cerr) {
  (void)log_mutex_made;
  struct timeval now;
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  struct tm local_time;
  localtime_r(&seconds, &local_time);
  // An unknown severity is written with the letter E.
  int index = severity >= kInfo && severity <= kError ? severity : kError;
  buffer_ << FormatLogTimeStamp(local_time) << " "
          << "IWE"[index] << ": " << (file != nullptr ? file : "") << ":"
          << line << ": ";
}

// Runs at the end of the TTS_LOG statement, when the temporary message is destroyed.
LoggingMessage::~LoggingMessage() {
  Mutex* mutex = LogMutex();
  mutex->Lock();
  buffer_ << std::endl;
  *target_ << buffer_.str();
  mutex->Unlock();
}

}  // namespace speech_client_synthesis_service
