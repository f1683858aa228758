// Helpers shared by the tests of the compact containers: capturing the engine
// log and making scratch files.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_CONTAINER_TEST_UTIL_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_CONTAINER_TEST_UTIL_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {
namespace testing_util {

// Collects every engine log message (with its level) while it exists.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string message;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  // The messages at level Error, without their "[file:line] " prefix.
  std::vector<std::string> errors() const;
  // Whether some Error message (prefix removed) equals `message`.
  bool HasError(const std::string& message) const;
  void clear() { lines_.clear(); }

 private:
  static void Record(LogLevel level, const char* component,
                     const char* message);
  static LogCapture* active_;
  std::vector<Line> lines_;
};

// A fresh path under the test's scratch directory; the file is removed when
// the object goes away.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }
  // Replaces the file's content.
  void Write(const std::string& bytes) const;
  std::string Read() const;

 private:
  std::string path_;
};

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_CONTAINER_TEST_UTIL_H_
