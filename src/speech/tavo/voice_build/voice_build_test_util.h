// Test helper: the fixtures of testdata/voice_build.

#ifndef SPEECH_TAVO_VOICE_BUILD_VOICE_BUILD_TEST_UTIL_H_
#define SPEECH_TAVO_VOICE_BUILD_VOICE_BUILD_TEST_UTIL_H_

#include <string>

#include "gtest/gtest.h"
#include "speech/tavo/engine/phonology/lexicon/compressed_lexicon_file.h"

namespace speech {
namespace tavo {
namespace testing_util {

// The contents of testdata/voice_build/<name>.
inline std::string Fixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(
      std::string(TAVO_TESTDATA_DIR) + "/voice_build/" + name, &text))
      << name;
  return text;
}

}  // namespace testing_util
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_VOICE_BUILD_TEST_UTIL_H_
