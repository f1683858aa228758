// Receives the timing points of the request being synthesised.

#ifndef SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_TIMEPOINT_LISTENER_H_
#define SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_TIMEPOINT_LISTENER_H_

namespace speech_client_synthesis_service {

class TtsTimepointListener {
 public:
  virtual ~TtsTimepointListener() = default;
  // A point `seconds` after the start of the utterance, with the engine's
  // value for it. Called on the thread that synthesises.
  virtual void ExpectTimepoint(float seconds, int value) = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // SPEECH_CLIENT_SYNTHESIS_SERVICE_TTS_TIMEPOINT_LISTENER_H_
