// Service log lines: a time stamp in the layout of the C library's asctime
// on a line of its own, then " I: ", " W: " or " E: ", the source path, the
// line number and the message:
//
//   Tue Mar  4 09:05:01 2025
//    I: speech/client/synthesis_service/tts_service:88: StartService
//
// Info lines go to the standard output stream, warnings and errors to the
// standard error stream. A line is written whole under one process-wide
// lock, so lines of different threads never interleave.
//
//   TTS_LOG(kError, kLogFile) << "Got input rate of " << rate;

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_LOGGING_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_LOGGING_H_

#include <ctime>
#include <ostream>
#include <sstream>
#include <string>

namespace speech_client_synthesis_service {

enum LogSeverity {
  kInfo = 0,
  kWarning = 1,
  kError = 2,
};

class LoggingMessage {
 public:
  LoggingMessage(LogSeverity severity, const char* file, int line);
  // Completes the line and writes it.
  ~LoggingMessage();

  LoggingMessage(const LoggingMessage&) = delete;
  LoggingMessage& operator=(const LoggingMessage&) = delete;

  std::ostream& stream() { return buffer_; }

 private:
  std::ostream* target_;
  std::ostringstream buffer_;
};

// The time stamp of a log line for a local time: "%.3s %.3s%3d
// %.2d:%.2d:%.2d %d\n" of day name, month name, day, hours, minutes,
// seconds and year.
std::string FormatLogTimeStamp(const struct tm& local_time);

}  // namespace speech_client_synthesis_service

#define TTS_LOG(severity, file)                                    \
  ::speech_client_synthesis_service::LoggingMessage(               \
      ::speech_client_synthesis_service::severity, file, __LINE__) \
      .stream()

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_LOGGING_H_
