// The failure convention of the Mirelo vocoder: a failed condition logs
// "condition failed: " and the condition as the code states it, and the
// enclosing operation returns false.

#ifndef SPEECH_TAVO_ENGINE_VOCODER_CHECK_H_
#define SPEECH_TAVO_ENGINE_VOCODER_CHECK_H_

#include "speech/tavo/engine/common/core/logger.h"

#define MIRELO_CHECK(condition, text)           \
  do {                                          \
    if (!(condition)) {                         \
      TAVO_ERROR("condition failed: %s", text); \
      return false;                             \
    }                                           \
  } while (false)

#endif  // SPEECH_TAVO_ENGINE_VOCODER_CHECK_H_
