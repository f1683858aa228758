// The texts of captured log lines at or above a level.
#ifndef SPEECH_TAVO_ENGINE_HMM_TESTING_LOG_TEXTS_FOR_TEST_H_
#define SPEECH_TAVO_ENGINE_HMM_TESTING_LOG_TEXTS_FOR_TEST_H_

#include <string>
#include <vector>

#include "speech/tavo/engine/common/core/log_capture_for_test.h"

namespace speech {
namespace tavo {
namespace hmm {

inline std::vector<std::string> LogTexts(const LogCapture& log,
                                         LogLevel lowest = Verbatim) {
  std::vector<std::string> texts;
  for (const auto& line : log.lines()) {
    if (line.level >= lowest) texts.push_back(line.text);
  }
  return texts;
}

}  // namespace hmm
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_ENGINE_HMM_TESTING_LOG_TEXTS_FOR_TEST_H_
