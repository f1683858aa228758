/*
 * Formats each message into a fixed stack buffer and sends it either to the one installed callback
 * or to stdout, then aborts the process when the level is Fatal. All public entry points share
 * Deliver through the TAVO_DELIVER_ macro; they differ only in level and in whether the quiet flag
 * drops them first.
 */
#include "speech/tavo/engine/common/core/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace speech {
namespace tavo {

Logger& Logger::Instance() {
  // The singleton is never deleted, so logging keeps working while other statics are being
  // destroyed.
  static Logger* const instance = new Logger;
  return *instance;
}

void Logger::SetCallback(LoggerCallback callback) { callback_ = callback; }

void Logger::Deliver(LogLevel level, const char* format, va_list args) {
  const Logger& logger = Instance();
  char buffer[kBufferSize];
  // vsnprintf stops at kBufferSize - 1 characters and always terminates, so a 5000-character
  // message arrives as 4095.
  vsnprintf(buffer, sizeof(buffer), format, args);
  // A callback replaces the stdout output entirely, Fatal included.
  if (logger.callback_ != nullptr) {
    logger.callback_(level, "tavo", buffer);
  } else if (level == LogLevel::Verbatim) {
    fputs(buffer, stdout);
  } else {
    fprintf(stdout, "%d %s\n", static_cast<int>(level), buffer);
  }
  if (level == LogLevel::Fatal) {
    // A null argument flushes every open output stream, so buffered lines are not lost to abort.
    fflush(nullptr);
    abort();
  }
}

// va_start has to run inside each variadic function, which is why this is a macro and not a
// helper.
#define TAVO_DELIVER_(level)    \
  va_list args;                 \
  va_start(args, format);       \
  Deliver(level, format, args); \
  va_end(args)

void Logger::printf(LogLevel level, const char* format, ...) {
  // With quiet set, Verbatim (0) and Debug (1) are dropped here, unlike Logger::Verbatim.
  if (Instance().quiet_ && level < LogLevel::Info) return;
  TAVO_DELIVER_(level);
}

void Logger::Verbatim(const char* format, ...) {
  TAVO_DELIVER_(LogLevel::Verbatim);
}

void Logger::Debug(const char* format, ...) {
  if (Instance().quiet_) return;
  TAVO_DELIVER_(LogLevel::Debug);
}

void Logger::Info(const char* format, ...) { TAVO_DELIVER_(LogLevel::Info); }

void Logger::Warn(const char* format, ...) { TAVO_DELIVER_(LogLevel::Warn); }

void Logger::Error(const char* format, ...) { TAVO_DELIVER_(LogLevel::Error); }

void Logger::Fatal(const char* format, ...) {
  TAVO_DELIVER_(LogLevel::Fatal);
  abort();  // Not reached: Deliver aborts on Fatal.
}

#undef TAVO_DELIVER_

namespace logger_internal {

const char* SourceBaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  // "a/b/" comes back whole, "/x" gives "x" and "" gives "".
  if (slash == nullptr || slash[1] == '\0') return path;
  return slash + 1;
}

}  // namespace logger_internal

}  // namespace tavo
}  // namespace speech
