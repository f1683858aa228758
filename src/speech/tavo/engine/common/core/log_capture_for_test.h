// Test helper: while a LogCapture lives, engine log messages are recorded
// instead of printed. One capture at a time.

#ifndef SPEECH_TAVO_ENGINE_COMMON_CORE_LOG_CAPTURE_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_COMMON_CORE_LOG_CAPTURE_FOR_TEST_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/logger.h"

namespace speech {
namespace tavo {

class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;  // Without the "[file:line] " prefix.
  };

  LogCapture() {
    Lines()->clear();
    Logger::Instance().SetCallback(&Record);
  }
  ~LogCapture() {
    Logger::Instance().SetCallback(nullptr);
    Lines()->clear();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return *Lines(); }
  void Clear() { Lines()->clear(); }

  // The texts of the lines logged at `level`, in order.
  std::vector<std::string> Texts(LogLevel level) const {
    std::vector<std::string> texts;
    for (const Line& line : *Lines()) {
      if (line.level == level) texts.push_back(line.text);
    }
    return texts;
  }

  // "level text" per line, for compact comparisons.
  std::vector<std::string> Summary() const {
    std::vector<std::string> summary;
    for (const Line& line : *Lines()) {
      summary.push_back(std::to_string(static_cast<int>(line.level)) + " " +
                        line.text);
    }
    return summary;
  }

 private:
  static std::vector<Line>* Lines() {
    static std::vector<Line>* const lines = new std::vector<Line>;
    return lines;
  }
  static void Record(LogLevel level, const char* /*component*/,
                     const char* message) {
    std::string text = message;
    if (!text.empty() && text[0] == '[') {
      const size_t end = text.find("] ");
      if (end != std::string::npos) text.erase(0, end + 2);
    }
    Lines()->push_back({level, text});
  }
};

}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_COMMON_CORE_LOG_CAPTURE_FOR_TEST_H_
