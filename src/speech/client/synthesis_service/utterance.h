// One queued utterance: its text, the voice and the settings it is spoken
// with, and the callback that runs once its audio has been played.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_UTTERANCE_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_UTTERANCE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "speech/client/synthesis_service/threading.h"
#include "speech/client/synthesis_service/tts_timepoint_listener.h"

namespace speech_client_synthesis_service {

// Told that the engine failed an utterance.
class UtteranceFailureListener {
 public:
  virtual ~UtteranceFailureListener() = default;
  // Called on the worker thread with the engine's result code, before the
  // utterance's completion runs.
  virtual void OnSynthesisFailed(int result) = 0;
};

struct UtteranceSettings {
  // Runs once when the utterance's last sample has been handed to the host
  // (or its audio was dropped by a stop); destroyed afterwards, or without
  // running when the utterance is dropped before its synthesis began. It
  // must not destroy itself.
  std::unique_ptr<Runnable> completion;
  int32_t reserved = 0;
  // -1, or any value outside [0, 1], leaves the engine's default.
  float rate = -1;
  float pitch = -1;
  float volume = -1;
  // When set, gets this utterance's timing points instead of the service's
  // listener. Not owned; it must live as long as the completion (it is
  // usually the completion object itself).
  TtsTimepointListener* timepoint_listener = nullptr;
  // When set, told when the engine fails this utterance; the completion
  // still runs afterwards. Not owned; it lives as long as the completion.
  UtteranceFailureListener* failure_listener = nullptr;
};

struct Utterance {
  virtual ~Utterance() = default;

  std::string text;
  // The page's lower-case copy of the text; used for this utterance's case
  // conversion when `has_lowercase_text`.
  std::string lowercase_text;
  bool has_lowercase_text = false;
  int32_t voice_index = 0;
  std::unique_ptr<UtteranceSettings> settings;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_UTTERANCE_H_
