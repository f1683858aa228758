// Test helpers: the default English voice's label parameters and a small
// set of function words.

#ifndef SPEECH_TAVO_VOICE_BUILD_VOICE_LABELS_TEST_UTIL_H_
#define SPEECH_TAVO_VOICE_BUILD_VOICE_LABELS_TEST_UTIL_H_

#include <string>

#include "speech/tavo/engine/common/core/tree_map.h"
#include "speech/tavo/voice_build/engine_label_question_rewriter.h"

namespace speech {
namespace tavo {
namespace voice_build {
namespace testing_util {

// Reads voices/en-us/voice_labels.params into `params`, then the parameter
// text `extra` (which may replace entries).
bool LoadVoiceLabels(TreeMap* params, const std::string& extra = "");

// "the" and "a" (det), "of" (in), "he" (pps).
FunctionWords TestFunctionWords();

}  // namespace testing_util
}  // namespace voice_build
}  // namespace tavo
}  // namespace speech

#endif  // SPEECH_TAVO_VOICE_BUILD_VOICE_LABELS_TEST_UTIL_H_
