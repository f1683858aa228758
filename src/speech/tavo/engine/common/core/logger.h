// The engine's logger.
//
// Messages are printf-style, formatted into a 4096-byte buffer (longer ones
// are cut to 4095 bytes), at one of six levels. Without a callback they go to
// the standard output; once a callback is installed every message that passes
// the level filter goes to it instead. A Fatal message ends the process.
//
// Call sites prefix their message with their source position; the TAVO_*
// macros below do that ("[logger_test.cc:12] message").

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_LOGGER_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_LOGGER_H_

#include <cstdarg>

namespace speech {
namespace tavo {

enum LogLevel {
  Verbatim = 0,
  Debug = 1,
  Info = 2,
  Warn = 3,
  Error = 4,
  Fatal = 5,
};

// Receives (level, component tag, formatted message). The message lives only
// for the duration of the call. Called on whatever thread logged.
typedef void (*LoggerCallback)(LogLevel level, const char* component,
                               const char* message);

#define TAVO_PRINTF_FORMAT_(f, a) __attribute__((format(printf, f, a)))

class Logger {
 public:
  static constexpr int kBufferSize = 4096;

  static Logger& Instance();

  // Replaces the callback; from now on messages go to it, not to stdout.
  // Not synchronised: the callback is read unlocked by every thread that
  // logs, so it is set before other threads log (the engine wrapper sets it
  // on the main thread before the worker thread starts) and not changed
  // while they may.
  void SetCallback(LoggerCallback callback);

  // Logs at `level`; while quiet, levels below Info are dropped.
  static void printf(LogLevel level, const char* format, ...)
      TAVO_PRINTF_FORMAT_(2, 3);
  // The text as is (no level number, no newline added); never dropped.
  static void Verbatim(const char* format, ...) TAVO_PRINTF_FORMAT_(1, 2);
  // Dropped while quiet (always, in this system).
  static void Debug(const char* format, ...) TAVO_PRINTF_FORMAT_(1, 2);
  static void Info(const char* format, ...) TAVO_PRINTF_FORMAT_(1, 2);
  static void Warn(const char* format, ...) TAVO_PRINTF_FORMAT_(1, 2);
  static void Error(const char* format, ...) TAVO_PRINTF_FORMAT_(1, 2);
  // Delivers the message, flushes every C stream and aborts.
  [[noreturn]] static void Fatal(const char* format, ...)
      TAVO_PRINTF_FORMAT_(1, 2);

  bool quiet() const { return quiet_; }

 private:
  Logger() = default;

  static void Deliver(LogLevel level, const char* format, va_list args);

  LoggerCallback callback_ = nullptr;
  bool quiet_ = true;
};

namespace logger_internal {
// The part of `path` after its last '/', unless the path ends with '/'.
const char* SourceBaseName(const char* path);
}  // namespace logger_internal

}  // namespace tavo
}  // namespace speech

#define TAVO_LOG_AT_(method, format, ...)                                  \
  ::speech::tavo::Logger::method(                                          \
      "[%s:%d] " format,                                                   \
      ::speech::tavo::logger_internal::SourceBaseName(__FILE__), __LINE__, \
      ##__VA_ARGS__)

#define TAVO_DEBUG(format, ...) TAVO_LOG_AT_(Debug, format, ##__VA_ARGS__)
#define TAVO_INFO(format, ...) TAVO_LOG_AT_(Info, format, ##__VA_ARGS__)
#define TAVO_WARN(format, ...) TAVO_LOG_AT_(Warn, format, ##__VA_ARGS__)
#define TAVO_ERROR(format, ...) TAVO_LOG_AT_(Error, format, ##__VA_ARGS__)
#define TAVO_FATAL(format, ...) TAVO_LOG_AT_(Fatal, format, ##__VA_ARGS__)

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_LOGGER_H_
